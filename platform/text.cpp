/*
 * Byte-string helpers that walk text one character at a time, where a lead byte and the byte after
 * it form one character. Searching, replacing and splitting try only positions that begin a
 * character, so a match never starts inside one. Case folding changes ASCII letters only.
 */
#include "platform/text.h"

#include <cstdio>

namespace text {
namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool matchesAt(std::string_view hay, size_t at, std::string_view needle, bool ignoreCase) {
  if (hay.size() - at < needle.size()) return false;
  if (!ignoreCase) return hay.compare(at, needle.size(), needle) == 0;
  for (size_t k = 0; k < needle.size(); ++k)
    if (foldAscii(hay[at + k]) != foldAscii(needle[k])) return false;
  return true;
}

// A lead byte in the last position counts as one byte, so stepping never passes the end.
size_t step(std::string_view s, size_t i) { return (isLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1; }

// 0-based position of the first match at or after `from`, or npos.
size_t findFrom(std::string_view hay, std::string_view needle, size_t from, bool ignoreCase) {
  if (needle.empty()) return std::string_view::npos;
  // The walk begins at 0 rather than at from, so positions stay on character starts even when from
  // falls inside a character.
  for (size_t i = 0; i < hay.size(); i += step(hay, i))
    if (i >= from && matchesAt(hay, i, needle, ignoreCase)) return i;
  return std::string_view::npos;
}

}  // namespace

int find(std::string_view haystack, std::string_view needle, int start, bool ignoreCase) {
  if (start < 1) start = 1;
  size_t at = findFrom(haystack, needle, static_cast<size_t>(start - 1), ignoreCase);
  // Positions are 1-based: find("abc", "b", 1, false) returns 2, and no match returns -1.
  return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to,
                       bool ignoreCase) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (!from.empty() && matchesAt(text, i, from, ignoreCase)) {
      out.append(to);
      i += from.size();
      continue;
    }
    size_t n = step(text, i);
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<std::string> split(std::string_view text, std::string_view separator, int maxCount) {
  std::vector<std::string> fields;
  if (text.empty() || maxCount == 0) return fields;
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  size_t fieldStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (matchesAt(text, i, separator, false)) {
      fields.emplace_back(text.substr(fieldStart, i - fieldStart));
      // With maxCount 2, "a,b,c" split on "," stops after "a" and "b", and the rest is dropped.
      if (maxCount > 0 && static_cast<int>(fields.size()) == maxCount) return fields;
      i += separator.size();
      fieldStart = i;
      continue;
    }
    i += step(text, i);
  }
  // A trailing separator adds no empty last field: "a," gives just "a".
  if (fieldStart < text.size()) fields.emplace_back(text.substr(fieldStart));
  return fields;
}

std::string trim(std::string_view t) {
  size_t b = 0, e = t.size();
  for (;;) {
    // The pair A1 A1 is trimmed from the front like a space, two bytes at a time.
    if (b < e && t[b] == ' ') ++b;
    else if (e - b >= 2 && t[b] == '\xA1' && t[b + 1] == '\xA1') b += 2;
    else break;
  }
  for (;;) {
    if (e > b && t[e - 1] == ' ') --e;
    // A trailing A1 A1 counts only when it is a whole character of its own.
    else if (e - b >= 2 && t[e - 1] == '\xA1' && t[e - 2] == '\xA1') {
      // Walks by characters from the start to see whether the last two bytes begin a character
      // rather than finishing one.
      size_t i = b;
      while (i + 2 < e) i += step(t, i);
      if (i != e - 2) break;
      e -= 2;
    } else break;
  }
  return std::string(t.substr(b, e - b));
}

std::string toLowerAscii(std::string_view t) {
  std::string s(t);
  // Only bytes that start a character are folded, so a trail byte in the letter range stays as it
  // is.
  for (size_t i = 0; i < s.size(); i += step(s, i)) s[i] = foldAscii(s[i]);
  return s;
}

int toInt(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  long long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    // The cap of 2^31 keeps the digits from overflowing. Negated, it is exactly INT_MIN, and
    // positive values are clamped to INT_MAX below: "99999999999" gives 2147483647 and
    // "-99999999999" gives -2147483648.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate rather than overflow
  }
  if (negative) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<int>(v);
}

std::string fromInt(long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", value);
  return buf;
}

std::string fromDouble(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13g", value);
  return buf;
}

std::string upToZero(std::string_view bytes) {
  size_t z = bytes.find('\0');
  return std::string(z == std::string_view::npos ? bytes : bytes.substr(0, z));
}

}  // namespace text
