/*
 * Tests text helpers that treat a lead byte and the byte after it as one double-byte character.
 * Positions are one-based and -1 means not found. Also tests Regex, where anchors match at each
 * line and '.' also matches line ends.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/regex.h"

namespace {

TEST(Text, FindNeverStartsOnTheSecondByteOfAPair) {
  // 0xB0 0x5D is one character whose second byte is ']'.
  std::string s = "a\xB0]b]";
  // The ']' at byte 3 belongs to the pair started by 0xB0, so the first match is the last byte, at
  // 5.
  EXPECT_EQ(text::find(s, "]"), 5);
  EXPECT_EQ(text::find("abcABC", "abc", 2), -1);
  // The fourth argument ignores case, so the match is "ABC" at 4.
  EXPECT_EQ(text::find("abcABC", "abc", 2, true), 4);
  EXPECT_EQ(text::find("abc", "c", 9), -1);
  // A negative start searches from the first byte.
  EXPECT_EQ(text::find("abc", "a", -3), 1);
  EXPECT_EQ(text::find("abc", ""), -1);
}

TEST(Text, ReplaceAllNeverRescansInsertedText) {
  EXPECT_EQ(text::replaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(text::replaceAll("\r\r\n", "\r\n", "\n"), "\r\n");
  // Ignoring case, all three "adb " are removed.
  EXPECT_EQ(text::replaceAll("ADB adb Adb x", "adb ", "", true), "x");
  EXPECT_EQ(text::replaceAll("\xB0]]", "]", "!"), "\xB0]!");
}

TEST(Text, SplitKeepsInnerAndLeadingEmptyFields) {
  struct Case {
    const char* text;
    int max;
    std::vector<std::string> want;
  } cases[] = {
      {"a,b,c", -1, {"a", "b", "c"}},
      {",a,,b", -1, {"", "a", "", "b"}},
      {"a,b,", -1, {"a", "b"}},
      {"a,b,,", -1, {"a", "b", ""}},
      {"a,b,c", 2, {"a", "b"}},
      {"", -1, {}},
      {"\xB0,x,y", -1, {"\xB0,x", "y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(text::split(c.text, ",", c.max), c.want) << c.text;
}

TEST(Text, TrimRemovesBlanksAndFullWidthBlanksOnly) {
  EXPECT_EQ(text::trim("  \xA1\xA1 x y \xA1\xA1  "), "x y");
  // Tabs and line ends are not blanks here, so they stay.
  EXPECT_EQ(text::trim("\tx\r\n"), "\tx\r\n");
  EXPECT_EQ(text::trim("   "), "");
}

TEST(Text, NumbersAsTheCFormatsWriteThem) {
  // Leading blanks are skipped and reading stops at the first non-digit. Text that does not start
  // with a number gives 0.
  EXPECT_EQ(text::toInt("  -42abc"), -42);
  EXPECT_EQ(text::toInt("x1"), 0);
  EXPECT_EQ(text::toInt("+7"), 7);
  EXPECT_EQ(text::fromDouble(31.5), "31.5");
  // Values that come out of floating-point arithmetic still print with only their significant
  // digits.
  EXPECT_EQ(text::fromDouble(315 * 0.1), "31.5");
  EXPECT_EQ(text::fromDouble(-52 * 0.1), "-5.2");
  EXPECT_EQ(text::fromInt(-7), "-7");
}

TEST(Text, LiteralsAreGbkBytes) { EXPECT_EQ(std::string("包名"), "\xB0\xFC\xC3\xFB"); }

TEST(Regex, DotMatchesLineEndsAndAnchorsMatchAtLines) {
  Regex re("^(\\w+)=(.*?)$");
  // "y" has no '=', so only three lines match. The first line's "\r\n" still ends it for '$'.
  auto m = re.findAll("a=1\r\nbb=2\nc=x\ny");
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].group(1), "bb");
  EXPECT_EQ(m[1].group(2), "2");
  // A group the pattern lacks gives an empty string.
  EXPECT_EQ(m[1].group(7), "");
  EXPECT_EQ(Regex("a.b").findAll("a\nb").size(), 1u);
  EXPECT_EQ(Regex("A").findAll("a").size(), 0u);
  // "x*" matches empty once before each byte and once at the end, giving 3 matches.
  EXPECT_EQ(Regex("x*").findAll("ab").size(), 3u);
  EXPECT_FALSE(Regex("(").valid());
}

}  // namespace
