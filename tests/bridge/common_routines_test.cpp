/*
 * Checks the bridge's text helpers with fixed inputs: cutting a value between two markers, percent
 * decoding with an optional UTF-8 to code page 936 step, wide-character conversions, colour and
 * bit helpers, and upper-case hex text. Each helper is a free function tested on its own, and the
 * cases include the results callers get for malformed input.
 */
#include "bridge/common_routines.h"

#include <gtest/gtest.h>

namespace {

TEST(TextBetween, CutsValuesBetweenMarkers) {
  struct Case {
    const char* text;
    const char* left;
    const char* right;
    int start;
    bool ignoreCase;
    const char* want;
  } cases[] = {
      {"[ro.product.model]: [X1]\r\n", "ro.product.model]: [", "]", 1, false, "X1"},
      {"[ro.product.model]: []\r\n", "ro.product.model]: [", "]", 1, false, ""},
      {"key=v;", "key=", ";", 2, false, ""},   // left marker only before start
      {"abc", "bc", "x", 1, false, ""},        // left marker ends at the last byte
      {"a\"a\"b", "#引号a#引号", "", 1, false, ""},
      {"x\"a\"yz", "#引号a#引号", "z", 1, false, "y"},
      {"Version 1\r\n", "version ", "\r\n", 1, false, ""},
      {"Version 1\r\n", "version ", "\r\n", 1, true, "1"},
      {"a=1\r\na=2\r\n", "a=", "\r\n", 3, false, "2"},
      {"k:v", "k:", "x", 1, false, ""},
      {"k:\r\n", "k:", "\r\n", 1, false, ""},
      {"abc", "a", "b", 0, false, ""},
      {"abc", "a", "c", 9, false, ""},
  };
  // start is a 1-based byte position where the search for left begins: 0 or a position past the
  // text gives empty, and 3 skips the first 'a=' to return 2. A value with no right marker after
  // it, or an empty right marker, gives empty. Pairing 'x"a"yz' with right 'z' shows the marker's
  // token matching a double quote.
  for (const auto& c : cases)
    EXPECT_EQ(textBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.want) << c.text;
}

TEST(TextBetween, RightMarkerIsNotFoundInsideADoubleByteCharacter) {
  // B0 5D is one character whose second byte is ']'.
  EXPECT_EQ(textBetween("[k]: [\xB0]z]\r\n", "k]: [", "]"), "\xB0]z");
}

TEST(PercentDecode, ConsumesThreeBytesPerEscape) {
  struct Case {
    std::string text;
    std::string want;
  } cases[] = {
      {"a%41b%4a", "aAbJ"},
      {"%00", ""},
      {"x%", "x"},
      {"x%4", "x\x40"},
      {"[50%]\r\n", std::string("[50\xDE\n")},
      {"100%%", "100\xE0"},  // a non-digit counts -2, a missing byte 0: 16 * -2 wraps to E0
  };
  // Each % takes the next two bytes, and lower-case hex is accepted. In '[50%]\r\n', ']' and '\r'
  // both count -2, giving 16 * -2 - 2 = -34, which wraps to DE, and only '\n' remains after it. A
  // decoded zero byte, as from '%00' or a lone '%', adds nothing.
  for (const auto& c : cases) EXPECT_EQ(percentDecode(c.text), c.want) << c.text;
}

TEST(PercentDecode, ConvertsUtf8ToGbkWhenAsked) {
  // With the flag set, the decoded UTF-8 bytes are converted to code page 936, and plain UTF-8
  // text without escapes is converted too.
  EXPECT_EQ(percentDecode("%E4%B8%AD", true), "\xD6\xD0");
  EXPECT_EQ(percentDecode("\xE4\xB8\xAD", true), "\xD6\xD0");
  EXPECT_EQ(utf8ToGbk("\xE4\xB8\xAD"), "\xD6\xD0");
}

TEST(CodePages, WideConversions) {
  // Conversion to wide text keeps the two-byte terminator, so an empty string gives two zero bytes
  // and 'ab' gives six.
  EXPECT_EQ(multiByteToWide(""), Bytes({0, 0}));
  EXPECT_EQ(multiByteToWide("ab", 65001), Bytes({0x61, 0, 0x62, 0, 0, 0}));
  EXPECT_EQ(wideToMultiByte(Bytes{}), "");
  // Conversion back stops at the first zero wide character, so the 'A' after it is dropped.
  EXPECT_EQ(wideToMultiByte(Bytes{0x2D, 0x4E, 0, 0, 0x41, 0}, 936), "\xD6\xD0");
  EXPECT_EQ(wideToMultiByte(Bytes{0x41, 0, 0x42, 0}, 936), "AB");  // no terminator
  EXPECT_EQ(wideToMultiByte(multiByteToWide("\xD6\xD0", 936), 65001), "\xE4\xB8\xAD");
  // A character code page 936 lacks becomes its default character.
  EXPECT_EQ(wideToMultiByte(Bytes{0x00, 0xD8, 0, 0}, 936), "?");
}

TEST(Colours, SplitAndShift) {
  // The low byte goes to r, the next to g and the third to b; the top byte is ignored.
  int r = -1, g = -1, b = -1;
  splitColor(0x00123456, r, g, b);
  EXPECT_EQ(r, 0x56);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x12);
  splitColor(static_cast<int>(0xFF123456u), r, g, b);
  EXPECT_EQ(b, 0x12);
  // The shift fills with zeros: the sign bit moved down 31 places gives 1, not -1. A count of 32
  // leaves the value as it was.
  EXPECT_EQ(shiftRight(static_cast<int>(0x80000000u), 31), 1);
  EXPECT_EQ(shiftRight(0x1234, 32), 0x1234);
  EXPECT_EQ(bitAnd(0xF0F0, 0xFF00), 0xF000);
}

TEST(Hex, WritesUpperCaseDigits) {
  struct Case {
    std::int64_t value;
    bool keepZeros;
    const char* want;
  } cases[] = {
      {0, false, ""},
      {0, true, "00000000"},
      {0x0080FF, false, "80FF"},
      {0x0080FF, true, "000080FF"},
      {1LL << 32, true, "0000000100000000"},
      {1LL << 32, false, "100000000"},
      {-1, false, "FFFFFFFFFFFFFFFF"},
  };
  // Without keepZeros, leading zeros are dropped and zero itself gives empty text. With it, the
  // text is padded to 8 digits, or to 16 once the value needs more than 32 bits. A negative value
  // prints as its 64-bit pattern.
  for (const auto& c : cases) EXPECT_EQ(toHexText(c.value, c.keepZeros), c.want) << c.value;
  // toHex8 keeps only the low 32 bits and pads them to 8 digits.
  EXPECT_EQ(toHex8(-1), "FFFFFFFF");
  EXPECT_EQ(toHex8(0xABC), "00000ABC");
}

}  // namespace
