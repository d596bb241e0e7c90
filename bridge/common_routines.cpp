/*
 * Cuts values out of command output, percent-decodes bytes, splits colours and writes hexadecimal,
 * all without the code-page tables. textBetween works in 1-based positions, matching text::find's
 * start argument. percentDecode, which needs the tables, builds on percentDecodeBytes. splitColor
 * is composed from bitAnd and shiftRight.
 */
#include "bridge/common_routines.h"

#include "platform/text.h"

std::string textBetween(std::string_view text, std::string_view left, std::string_view right,
                        int start, bool ignoreCase) {
  const std::string quoteWord = "#引号";
  std::string l = text::replaceAll(left, quoteWord, "\"");
  std::string r = text::replaceAll(right, quoteWord, "\"");
  if (start < 1) start = 1;
  // A start past the last byte finds nothing.
  if (static_cast<size_t>(start) > text.size()) return "";
  int p = text::find(text, l, start, ignoreCase);
  if (p == -1) return "";
  // c is the 1-based position just after left. For "a=[x]" with "[" and "]": p=3, c=4, q=5, so
  // substr(3, 1) gives "x".
  int c = p + static_cast<int>(l.size());
  // A left marker that ends the text leaves no room for right.
  if (static_cast<size_t>(c) > text.size()) return "";
  int q = text::find(text, r, c, ignoreCase);
  if (q == -1) return "";
  return std::string(text.substr(static_cast<size_t>(c - 1), static_cast<size_t>(q - c)));
}

namespace {

// Place of the byte in "0123456789ABCDEF" (letters upper-cased), 0 past the
// end of the text, -2 for anything else.
int hexDigitValue(std::string_view text, size_t i) {
  if (i >= text.size()) return 0;
  char c = text[i];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -2;
}

}  // namespace

std::string percentDecodeBytes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '%') {
      decoded.push_back(text[i++]);
      continue;
    }
    // A digit missing past the end counts as 0, so a final "%4" decodes to 64.
    int value = 16 * hexDigitValue(text, i + 1) + hexDigitValue(text, i + 2);
    auto byte = static_cast<unsigned char>(value & 0xFF);
    // A decoded zero byte is dropped: "%00" adds nothing.
    if (byte != 0) decoded.push_back(static_cast<char>(byte));
    // Three bytes are always consumed, even past the end; the loop condition then stops.
    i += 3;
  }
  return decoded;
}

int bitAnd(int a, int b) { return a & b; }

int shiftRight(int a, int n) {
  // The unsigned cast makes the shift logical and n is taken mod 32. shiftRight(-1, 8) is
  // 0x00FFFFFF, and n=32 shifts by 0.
  return static_cast<int>(static_cast<std::uint32_t>(a) >> (static_cast<unsigned>(n) & 31u));
}

void splitColor(int colour, int& red, int& green, int& blue) {
  // Red is the low byte, green the next, blue the third: 0x336699 gives red 0x99, green 0x66, blue
  // 0x33.
  red = bitAnd(colour, 255);
  green = bitAnd(shiftRight(colour, 8), 255);
  blue = bitAnd(shiftRight(colour, 16), 255);
}

std::string toHex8(int value) {
  static const char digits[] = "0123456789ABCDEF";
  auto v = static_cast<std::uint32_t>(value);
  std::string s(8, '0');
  // Digits fill from the right, four bits each. toHex8(255) is "000000FF" and -1 gives "FFFFFFFF".
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xF];
  return s;
}

std::string toHexText(std::int64_t value, bool keepZeros) {
  auto u = static_cast<std::uint64_t>(value);
  std::string s = toHex8(static_cast<int>(static_cast<std::uint32_t>(u)));
  auto high = static_cast<std::uint32_t>(u >> 32);
  // The high half is written only when nonzero: 1 << 32 gives "0000000100000000".
  if (high != 0) s = toHex8(static_cast<int>(high)) + s;
  if (keepZeros) return s;
  size_t first = s.find_first_not_of('0');
  // All-zero text, that is value 0 without keepZeros, gives "".
  return first == std::string::npos ? "" : s.substr(first);
}
