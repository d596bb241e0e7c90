// Text operations on code-page-936 byte strings.
//
// A byte of 0x80 or above starts a two-byte character together with the byte
// after it; no match ever begins on the second byte of such a pair (GBK uses
// ASCII values such as ']' as second bytes). Positions are 1-based and a
// search that finds nothing gives -1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

inline bool isLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Finds `needle` at or after byte position `start`; `ignoreCase` folds A-Z/a-z only.
int find(std::string_view haystack, std::string_view needle, int start = 1, bool ignoreCase = false);
inline bool contains(std::string_view haystack, std::string_view needle, bool ignoreCase = false) {
  return find(haystack, needle, 1, ignoreCase) != -1;
}

// Replaces every occurrence, left to right; inserted text is never scanned again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to,
                       bool ignoreCase = false);

// Keeps inner and leading empty fields, drops one empty field after a final
// separator; with maxCount >= 0 at most that many fields are returned.
std::vector<std::string> split(std::string_view text, std::string_view separator, int maxCount = -1);

// Removes leading and trailing blanks (0x20) and full-width blanks (A1 A1);
// tab, CR and LF stay.
std::string trim(std::string_view text);

std::string toLowerAscii(std::string_view text);

// Skips leading white space, reads an optional sign and the digits up to the
// first non-digit; 0 when there is none.
int toInt(std::string_view text);

std::string fromInt(long long value);   // "%d"
std::string fromDouble(double value);   // "%.13g"

// The bytes up to the first zero byte (all of them when there is none).
std::string upToZero(std::string_view bytes);

}  // namespace text
