#include "platform/byte_buffer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first `byte` in [p, end), or end. Sixteen bytes at a time where the
// processor allows it: a screenshot is scanned several times per frame.
const std::uint8_t* scanFor(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t byte) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  while (end - p >= 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (hits) return p + __builtin_ctz(static_cast<unsigned>(hits));
    p += 16;
  }
#endif
  while (p < end && *p != byte) ++p;
  return p;
}

// The first occurrence of the needle in [p, end), or end.
const std::uint8_t* search(const std::uint8_t* p, const std::uint8_t* end, std::string_view needle) {
  const std::size_t n = needle.size();
  const auto first = static_cast<std::uint8_t>(needle[0]);
  while (static_cast<std::size_t>(end - p) >= n) {
    p = scanFor(p, end - n + 1, first);
    if (static_cast<std::size_t>(end - p) < n) break;
    if (std::memcmp(p + 1, needle.data() + 1, n - 1) == 0) return p;
    ++p;
  }
  return end;
}

}  // namespace

void ByteBuffer::append(const void* data, std::size_t size) {
  const auto* b = static_cast<const std::uint8_t*>(data);
  data_.insert(data_.end(), b, b + size);
}

Bytes ByteBuffer::copyRange(std::size_t start, std::size_t count) const {
  if (start < 1 || start > data_.size()) return {};
  std::size_t from = start - 1;
  std::size_t n = count < data_.size() - from ? count : data_.size() - from;
  return Bytes(data_.begin() + static_cast<std::ptrdiff_t>(from),
               data_.begin() + static_cast<std::ptrdiff_t>(from + n));
}

long long ByteBuffer::find(std::string_view needle, std::size_t start) const {
  if (needle.empty() || start < 1 || start > data_.size()) return -1;
  const std::uint8_t* begin = data_.data();
  const std::uint8_t* end = begin + data_.size();
  const std::uint8_t* hit = search(begin + (start - 1), end, needle);
  return hit == end ? -1 : static_cast<long long>(hit - begin) + 1;
}

std::size_t ByteBuffer::replaceAll(std::string_view from, std::string_view to) {
  if (from.empty() || data_.empty()) return 0;
  std::uint8_t* begin = data_.data();
  const std::uint8_t* end = begin + data_.size();
  const std::uint8_t* hit = search(begin, end, from);
  if (hit == end) return 0;

  std::size_t count = 0;
  if (to.size() <= from.size()) {
    // The result is never longer: build it in place, the write position
    // trailing the read position.
    std::uint8_t* out = begin + (hit - begin);
    const std::uint8_t* read = hit;
    while (hit != end) {
      if (hit != read) {
        std::memmove(out, read, static_cast<std::size_t>(hit - read));
        out += hit - read;
      }
      std::memcpy(out, to.data(), to.size());
      out += to.size();
      read = hit + from.size();
      ++count;
      hit = search(read, end, from);
    }
    std::memmove(out, read, static_cast<std::size_t>(end - read));
    out += end - read;
    data_.resize(static_cast<std::size_t>(out - begin));
    return count;
  }

  Bytes result;
  result.reserve(data_.size() + data_.size() / 8);
  const std::uint8_t* read = begin;
  while (hit != end) {
    result.insert(result.end(), read, hit);
    result.insert(result.end(), to.begin(), to.end());
    read = hit + from.size();
    ++count;
    hit = search(read, end, from);
  }
  result.insert(result.end(), read, end);
  data_ = std::move(result);
  return count;
}
