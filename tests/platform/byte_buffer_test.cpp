/*
 * Tests ByteBuffer, whose positions are one-based: appending raw bytes with embedded zeros,
 * copying a range that is clipped at the end, finding a pattern from a start, and replacing every
 * match. replaceAll scans left to right in a single pass, so bytes that an insertion forms are not
 * matched again.
 */
#include "platform/byte_buffer.h"

#include <gtest/gtest.h>

namespace {

Bytes b(std::string_view s) { return toBytes(s); }

TEST(ByteBuffer, AppendAndCopyRange) {
  ByteBuffer buffer;
  buffer.append(b("ab"));
  buffer.append("c\0d", 3);
  // Appending with an explicit length of 3 keeps the zero byte, giving five bytes in all.
  EXPECT_EQ(buffer.bytes(), b(std::string_view("abc\0d", 5)));
  struct Case {
    std::size_t start, count;
    std::string_view want;
  } cases[] = {{1, 4, std::string_view("abc\0", 4)}, {4, 9, std::string_view("\0d", 2)},
               {5, 1, "d"}, {6, 1, ""}, {0, 2, ""}, {2, 0, ""}};
  // With the buffer "abc\0d", start 1 is 'a'. A count running past the end is cut short, so (4, 9)
  // gives "\0d". A start of 0 or a start past the last byte gives nothing.
  for (const Case& c : cases)
    EXPECT_EQ(buffer.copyRange(c.start, c.count), b(c.want)) << c.start << "," << c.count;
}

TEST(ByteBuffer, FindGivesOneBasedPositions) {
  // Longer than one sixteen-byte block, with a near miss before the hit.
  std::string s = std::string(20, 'x') + "\r\r" + std::string(13, 'y') + "\r\r\n" + "z";
  ByteBuffer buffer(b(s));
  // The x's fill positions 1 to 20, the near miss "\r\r" sits at 21 and 22, the y's at 23 to 35,
  // so the full line end starts at 36.
  EXPECT_EQ(buffer.find("\r\r\n"), 36);
  EXPECT_EQ(buffer.find("\r\r"), 21);
  // Starting at 22, the '\r' there is followed by 'y', so the next match is at 36.
  EXPECT_EQ(buffer.find("\r\r", 22), 36);
  EXPECT_EQ(buffer.find("z"), static_cast<long long>(s.size()));
  EXPECT_EQ(buffer.find("zz"), -1);
  EXPECT_EQ(buffer.find(""), -1);
  EXPECT_EQ(buffer.find("x", 99), -1);
}

TEST(ByteBuffer, ReplaceAllNeverRescansReplacedBytes) {
  struct Case {
    std::string_view in, from, to, want;
    std::size_t count;
  } cases[] = {
      {"\r\r\n", "\r\n", "\n", "\r\n", 1},
      {"\r\r\r\n", "\r\r\n", "\n", "\r\n", 1},
      {"a\r\nb\r\n\r\n", "\r\n", "\n", "a\nb\n\n", 3},
      {"aaa", "a", "aa", "aaaaaa", 3},
      {"abcabc", "bc", "", "aa", 2},
      {"aaaaa", "aa", "b", "bba", 2},
      {"\r\n\r\n\n", "\r\n", "\n", "\n\n\n", 2},
      {"x\r\r\r\r\n", "\r\r\n", "\n", "x\r\r\n", 1},
      {"none", "\r\n", "\n", "none", 0},
      {"", "a", "b", "", 0},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer(b(c.in));
    EXPECT_EQ(buffer.replaceAll(c.from, c.to), c.count) << c.in;
    EXPECT_EQ(buffer.bytes(), b(c.want)) << c.in;
  }
}

TEST(ByteBuffer, ReplaceAllOverLongDataMatchesAPlainScan) {
  // Every byte value, line ends at block edges and at the very end.
  Bytes data;
  // 7919 is odd, so every 256 consecutive values of i cover all byte values.
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<std::uint8_t>((i * 7919) % 256));
  // The pairs at 14 and 15 overlap, leaving "\r\r\n" at bytes 14 to 16; the same happens at 31 to
  // 33. 4998 puts a pair in the last two bytes.
  for (std::size_t at : {14u, 15u, 31u, 32u, 4998u}) {
    data[at] = '\r';
    data[at + 1] = '\n';
  }
  Bytes want;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i + 1 < data.size() && data[i] == '\r' && data[i + 1] == '\n') {
      want.push_back('\n');
      ++i;
    } else {
      want.push_back(data[i]);
    }
  }
  ByteBuffer buffer(data);
  buffer.replaceAll("\r\n", "\n");
  EXPECT_EQ(buffer.bytes(), want);
}

}  // namespace
