#include "platform/byte_buffer.h"

#include <algorithm>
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

// Moves the bytes from `read` up to the first `byte` (or `end`) down to `out`
// (out <= read) and returns how many. Loading and storing sixteen bytes at a
// time through the long stretches that hold no `byte` keeps the repair of a
// screenshot close to the speed of a plain copy.
std::size_t moveUntil(std::uint8_t* out, const std::uint8_t* read, const std::uint8_t* end,
                      std::uint8_t byte) {
  const std::uint8_t* start = read;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  for (;;) {
    // Sixty-four bytes a round while none of them is `byte`.
    while (end - read >= 64) {
      const auto* in = reinterpret_cast<const __m128i*>(read);
      __m128i b0 = _mm_loadu_si128(in), b1 = _mm_loadu_si128(in + 1);
      __m128i b2 = _mm_loadu_si128(in + 2), b3 = _mm_loadu_si128(in + 3);
      __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, wanted), _mm_cmpeq_epi8(b1, wanted)),
                                 _mm_or_si128(_mm_cmpeq_epi8(b2, wanted), _mm_cmpeq_epi8(b3, wanted)));
      if (_mm_movemask_epi8(any)) break;
      auto* o = reinterpret_cast<__m128i*>(out);
      _mm_storeu_si128(o, b0);
      _mm_storeu_si128(o + 1, b1);
      _mm_storeu_si128(o + 2, b2);
      _mm_storeu_si128(o + 3, b3);
      out += 64;
      read += 64;
    }
    if (end - read < 16) break;
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(read));
    int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (hits) {
      int k = __builtin_ctz(static_cast<unsigned>(hits));
      // The whole block may be stored once the write position trails by a
      // block or more: what lands past out + k is written again later.
      if (read - out >= 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
      else
        for (int i = 0; i < k; ++i) out[i] = read[i];
      return static_cast<std::size_t>(read + k - start);
    }
    // The whole block is already loaded, so its store may overlap it.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    out += 16;
    read += 16;
  }
#endif
  while (read < end && *read != byte) *out++ = *read++;
  return static_cast<std::size_t>(read - start);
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
    // trailing the read position. The scan stops at each last byte of `from`
    // only (every one of them ends a match in a translated screenshot, while
    // its first byte is met two or three times as often) and looks back over
    // the bytes just moved, as long as they lie after the previous match.
    std::uint8_t* out = begin + (hit - begin);
    const std::uint8_t* read = hit;
    const std::uint8_t* floor = hit;  // no match may begin before this
    const std::size_t lead = from.size() - 1;
    const auto last = static_cast<std::uint8_t>(from.back());
    while (read < end) {
      std::size_t plain = moveUntil(out, read, end, last);
      out += plain;
      read += plain;
      if (read == end) break;
      if (static_cast<std::size_t>(read - floor) >= lead &&
          std::equal(from.begin(), from.end() - 1, out - lead,
                     [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        out -= lead;
        for (char c : to) *out++ = static_cast<std::uint8_t>(c);
        floor = ++read;
        ++count;
      } else {
        *out++ = *read++;
      }
    }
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
