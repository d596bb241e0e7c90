// A growable byte buffer for large binary outputs (a screenshot of several
// megabytes): append, copy a range, find, and replace every occurrence in one
// linear pass. Positions are 1-based and a search that finds nothing gives -1,
// as in the text operations; patterns are given as byte strings.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/bytes.h"

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(Bytes bytes) : data_(std::move(bytes)) {}

  void append(const void* data, std::size_t size);
  void append(const Bytes& bytes) { append(bytes.data(), bytes.size()); }

  std::size_t size() const { return data_.size(); }
  const Bytes& bytes() const { return data_; }
  Bytes take() { return std::move(data_); }

  // At most `count` bytes from position `start`; fewer at the end, none past it.
  Bytes copyRange(std::size_t start, std::size_t count) const;

  // The first occurrence of `needle` at or after `start`.
  long long find(std::string_view needle, std::size_t start = 1) const;

  // Replaces every occurrence of `from`, scanning on right after each replaced
  // one, so bytes that a replacement produced are never looked at again (with
  // "\r\n" -> "\n", the bytes "\r\r\n" become "\r\n"). Returns the count.
  std::size_t replaceAll(std::string_view from, std::string_view to);

 private:
  Bytes data_;
};
