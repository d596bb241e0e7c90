/*
 * Wraps bytes in a COM IStream and converts text between a code page and two-byte wide characters,
 * tested here through MemoryStream and CodePageConverter. createStream with bytes gives a stream
 * readable from the start, and createStream with no bytes gives an empty stream that grows as it
 * is written. getStream, getSize and getBytes report whatever stream is current. releaseMemory
 * clears all three, and calling createStream again replaces the old stream. A stream the caller
 * has AddRef'd keeps its own block alive after the MemoryStream is gone.
 */
#include "picture/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "picture/code_page_converter.h"

namespace {

TEST(MemoryStream, StreamOverACopyOfTheBytes) {
  // The explicit length of 5 keeps the embedded zero byte, which a plain literal would end at.
  Bytes bytes = toBytes(std::string("ab\0cd", 5));
  MemoryStream memory;
  IStream* stream = memory.createStream(bytes);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(memory.getStream(), stream);
  EXPECT_EQ(memory.getSize(), 5);
  EXPECT_EQ(memory.getBytes(), bytes);

  char read[8] = {};
  ULONG n = 0;
  // Asking for 8 bytes from a 5-byte stream still returns S_OK, and n reports the 5 bytes that
  // were actually read.
  ASSERT_EQ(stream->Read(read, sizeof read, &n), S_OK);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(read, n), std::string("ab\0cd", 5));

  // After the release every getter reports an empty state rather than the old stream.
  memory.releaseMemory();
  EXPECT_EQ(memory.getStream(), nullptr);
  EXPECT_EQ(memory.getSize(), 0);
  EXPECT_TRUE(memory.getBytes().empty());
}

TEST(MemoryStream, AStreamStillHeldKeepsItsBytesAfterTheObjectLetsGo) {
  Bytes bytes;
  // i * 7 + 3 cut to 8 bits gives varied bytes (i = 37 gives 262, so 6), which a block refilled
  // with 0xEE could not match by chance.
  for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  IStream* held = nullptr;
  {
    MemoryStream memory;
    held = memory.createStream(bytes);
    ASSERT_NE(held, nullptr);
    // Without this extra reference the stream would die with the MemoryStream at the closing
    // brace, and the later calls on held would use a freed object.
    held->AddRef();  // as a picture decoded from the stream does
  }
  // Whatever the heap does with freed blocks, it does now.
  for (int i = 0; i < 64; ++i) {
    // Blocks of the same size are likely to land on memory the stream would be using if it had
    // been freed, so the later compare would catch it.
    HGLOBAL other = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memset(other, 0xEE, bytes.size());
    GlobalFree(other);
  }
  HGLOBAL block = nullptr;
  // GlobalSize may round the block up, so the check only asks for at least the input size.
  ASSERT_EQ(GetHGlobalFromStream(held, &block), S_OK);
  EXPECT_GE(GlobalSize(block), bytes.size());
  LARGE_INTEGER start{};
  // Seeking to offset zero makes the read independent of where the position was left.
  ASSERT_EQ(held->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  // The 16 spare bytes would reveal a stream longer than its input once read is cut to n.
  Bytes read(bytes.size() + 16, 0);
  ULONG n = 0;
  ASSERT_EQ(held->Read(read.data(), static_cast<ULONG>(read.size()), &n), S_OK);
  read.resize(n);
  EXPECT_EQ(read, bytes);
  // A count of 0 shows that the test held the last reference, so the MemoryStream had already
  // given up its own.
  EXPECT_EQ(held->Release(), 0u);
}

TEST(MemoryStream, GrowingStreamHoldsWhatWasWritten) {
  MemoryStream memory;
  IStream* stream = memory.createStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(memory.getSize(), 0);
  EXPECT_TRUE(memory.getBytes().empty());

  // 5003 bytes, so the stream must enlarge its block while the write is in progress.
  std::string text(5000, 'x');
  text += "end";
  ULONG written = 0;
  ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
  // The size follows what was written through the stream, not a size fixed when the stream was
  // made.
  EXPECT_EQ(memory.getSize(), static_cast<int>(text.size()));
  EXPECT_EQ(memory.getBytes(), toBytes(text));

  // A new stream replaces the old one.
  ASSERT_NE(memory.createStream(toBytes("new")), nullptr);
  // None of the 5003 written bytes survive the replacement.
  EXPECT_EQ(memory.getBytes(), toBytes("new"));
}

TEST(CodePageConverter, ConvertsTextsAndWideBytes) {
  CodePageConverter converter;
  struct Case {
    std::string text;
    Bytes wide;
    // The character count reported by textToWide: "AB" gives 2, while the two-byte sequence gives
    // 1.
    int length;
  } cases[] = {
      {"AB", {0x41, 0, 0x42, 0, 0, 0}, 2},
      {"\xD6\xD0", {0x2D, 0x4E, 0, 0}, 1},  // 中
  };
  for (const auto& c : cases) {
    int length = -1;
    // The wide bytes are two per character, low byte first, followed by a zero character (0, 0).
    EXPECT_EQ(converter.textToWide(c.text, 936, &length), c.wide) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
    // The form without a code page also gives the text back.
    EXPECT_EQ(converter.wideToText(c.wide), c.text);
  }

  struct Back {
    Bytes wide;
    std::string text;
    int length;
  } back[] = {
      {{0x41, 0, 0x42, 0, 0, 0}, "AB", 2},
      {{0x41, 0, 0x42}, "A", 0},  // an odd last byte is not a character
      {{0x2D, 0x4E, 0, 0}, "\xD6\xD0", 2},
      {{0x41, 0, 0, 0, 0x42, 0, 0, 0}, "A", 3},
  };
  for (const auto& c : back) {
    int length = -1;
    // Conversion stops at the first zero character, so A 0 B 0 gives only "A". An odd trailing
    // byte is dropped.
    EXPECT_EQ(converter.wideToText(c.wide, 936, &length), c.text);
    EXPECT_EQ(length, c.length) << c.text;
  }

  // On empty input, or on one lone byte with no whole character, the result is empty and the
  // length is never written.
  int untouched = 99;
  EXPECT_TRUE(converter.textToWide("", 936, &untouched).empty());
  EXPECT_EQ(converter.wideToText({}, 936, &untouched), "");
  EXPECT_EQ(converter.wideToText({0x41}, 936, &untouched), "");
  EXPECT_EQ(untouched, 99);
  // The length pointer is optional, and code page 65001 gives the same wide bytes for plain ASCII.
  EXPECT_EQ(converter.textToWide("ab", 65001), (Bytes{0x61, 0, 0x62, 0, 0, 0}));
}

}  // namespace
