/*
 * Tests BitmapImage, a picture object that decodes and encodes PNG, BMP and JPEG, names formats by
 * GUID text, reads and writes single pixels, and hands out GDI bitmaps. Pictures come from the
 * fixtures' pattern drawer or encoder, so pixel checks compare against fixtures::patternColour.
 * The tests cover the values an empty object returns, colour-to-ARGB conversion, coordinates
 * outside the picture, which formats find an encoder, and round trips through bytes and through
 * files with non-ASCII names. They also cover when a loaded file is let go, the replacement of GDI
 * bitmaps, ownership of clones, and how the transform hand-over through takePictureOf works.
 */
#include "picture/bitmap_image.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "platform/files.h"
#include "platform/wide.h"
#include "tests/support/files.h"

namespace {

using fixtures::bmpFormat;
using fixtures::jpegFormat;
using fixtures::memoryBmpFormat;
using fixtures::pngFormat;
using fixtures::zeroFormat;

// Braced initialisers run in order, so the alpha entry reads the value that getPixel wrote just
// before it. Every call on a fresh object returns zero, false or null, and no file is made.
TEST(BitmapImage, NewObjectGivesTheFailureValues) {
  TempDir folder("new_object");
  std::string target = folder.file("never.png");
  BitmapImage image;
  int alpha = 7;
  BitmapImage::GpImage* clone = nullptr;
  struct Case {
    const char* what;
    long long got, want;
  } cases[] = {
      {"getWidth", image.getWidth(), 0},
      {"getHeight", image.getHeight(), 0},
      {"getPixel", image.getPixel(0, 0, &alpha), 0},
      {"alpha of getPixel", alpha, 0},
      {"getPixelArgb", image.getPixelArgb(0, 0), 0},
      {"getBitsPerPixel", image.getBitsPerPixel(), 0},
      {"getHbitmap", image.getHbitmap() != nullptr, 0},
      {"getHandle", image.getHandle() != nullptr, 0},
      {"setPixel", image.setPixel(0, 0, 0xFFFFFF), false},
      {"setPixelArgb", image.setPixelArgb(0, 0, 0xFFFFFFFF), false},
      {"cloneImage", image.cloneImage(clone), false},
      {"saveToBytes size", static_cast<long long>(image.saveToBytes().size()), 0},
      {"saveToBytes as PNG size", static_cast<long long>(image.saveToBytes(pngFormat).size()), 0},
      {"saveToFile", image.saveToFile(target, pngFormat), false},
      {"file made", isFile(target), false},
      {"loadFromBytes of nothing", image.loadFromBytes({}), false},
      {"loadFromBytes of no picture", image.loadFromBytes(toBytes("not a picture at all")), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(image.getRawFormat(), zeroFormat);
  EXPECT_EQ(clone, nullptr);
}

// A colour keeps red in its low byte. So 0x12345678 has red 0x78, green 0x56 and blue 0x34, and in
// ARGB it becomes 0xFF785634.
TEST(BitmapImage, ColourAndArgbConversions) {
  struct Case {
    int colour, alpha;
    BitmapImage::Argb argb;
  } toArgb[] = {
      {0x12345678, 255, 0xFF785634},  // the top byte of a colour is ignored
      {0x0000FF, 0x80, 0x80FF0000},
      {0xFFFFFF, 0, 0x00FFFFFF},
      {0x000000, 0x1FF, 0xFF000000},  // only the low 8 bits of alpha remain
  };
  for (const auto& c : toArgb)
    EXPECT_EQ(BitmapImage::argbFromColor(c.colour, c.alpha), c.argb) << std::hex << c.colour;

  // In the other direction, 0x80FF0000 gives alpha 0x80 and colour 0x0000FF, which is 255.
  struct Back {
    BitmapImage::Argb argb;
    int colour, alpha;
  } toColour[] = {
      {0x80FF0000, 255, 0x80},
      {0xFF785634, 0x345678, 0xFF},
      {0x00000000, 0, 0},
      {0x7F00FF00, 0x00FF00, 0x7F},
  };
  for (const auto& c : toColour) {
    int alpha = -1;
    EXPECT_EQ(BitmapImage::colorFromArgb(c.argb, &alpha), c.colour) << std::hex << c.argb;
    EXPECT_EQ(alpha, c.alpha) << std::hex << c.argb;
    // The alpha out-pointer can be left out.
    EXPECT_EQ(BitmapImage::colorFromArgb(c.argb), c.colour);
  }

  // The same through a picture's pixels.
  BitmapImage image;
  ASSERT_TRUE(image.createBlank(2, 1));
  ASSERT_TRUE(image.setPixel(0, 0, 0x12345678));
  EXPECT_EQ(image.getPixelArgb(0, 0), 0xFF785634u);
  ASSERT_TRUE(image.setPixelArgb(1, 0, 0x80FF0000));
  int alpha = 0;
  EXPECT_EQ(image.getPixel(1, 0, &alpha), 255);
  EXPECT_EQ(alpha, 0x80);
}

// Reads outside the picture give 0 with alpha 0, and writes there are refused. The loop after the
// cases shows that no refused write changed a pixel inside.
TEST(BitmapImage, PixelsOutsideThePictureReadZeroAndRefuseWrites) {
  BitmapImage image;
  fixtures::drawPattern(image, 4, 3);
  struct Case {
    int x, y;
  } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {-1, -1}};
  for (const auto& c : outside) {
    int alpha = 9;
    EXPECT_EQ(image.getPixel(c.x, c.y, &alpha), 0) << c.x << "," << c.y;
    EXPECT_EQ(alpha, 0) << c.x << "," << c.y;
    EXPECT_EQ(image.getPixelArgb(c.x, c.y), 0u) << c.x << "," << c.y;
    EXPECT_FALSE(image.setPixel(c.x, c.y, 0xFFFFFF)) << c.x << "," << c.y;
    EXPECT_FALSE(image.setPixelArgb(c.x, c.y, 0xFFFFFFFF)) << c.x << "," << c.y;
  }
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(image.getPixel(x, y), fixtures::patternColour(x, y)) << x << "," << y;
  EXPECT_EQ(image.getPixel(0, 0), fixtures::patternColour(0, 0));
  EXPECT_EQ(image.getPixel(3, 2), fixtures::patternColour(3, 2));
}

// A createBlank(0, 2) that fails leaves no picture, so the earlier 3 by 2 picture is gone too.
TEST(BitmapImage, BlankPictureIsTransparentBlack) {
  BitmapImage image;
  ASSERT_TRUE(image.createBlank(3, 2));
  EXPECT_EQ(image.getWidth(), 3);
  EXPECT_EQ(image.getHeight(), 2);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) EXPECT_EQ(image.getPixelArgb(x, y), 0u) << x << "," << y;
  EXPECT_EQ(image.getRawFormat(), memoryBmpFormat);
  EXPECT_EQ(image.getBitsPerPixel(), 32);
  EXPECT_FALSE(image.createBlank(0, 2));
  EXPECT_EQ(image.getWidth(), 0);
}

// The signature check makes sure the fixture really encoded the requested format before decoding
// it. dispose resets the raw format to the zero GUID text.
TEST(BitmapImage, RawFormatOfEachDecodedFormat) {
  struct Case {
    const std::string& format;
    Bytes signature;
  } cases[] = {
      {pngFormat, {0x89, 'P', 'N', 'G'}},
      {bmpFormat, {'B', 'M'}},
      {jpegFormat, {0xFF, 0xD8}},
  };
  for (const auto& c : cases) {
    Bytes encoded = fixtures::encodedPattern(5, 4, c.format);
    ASSERT_GT(encoded.size(), c.signature.size()) << c.format;
    EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), encoded.begin())) << c.format;
    BitmapImage image;
    ASSERT_TRUE(image.loadFromBytes(encoded)) << c.format;
    EXPECT_EQ(image.getRawFormat(), c.format);
    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 4);
    image.dispose();
    EXPECT_EQ(image.getRawFormat(), zeroFormat);
  }
}

// An encoder's CLSID text is 38 characters: 36 for the GUID plus the two braces. The lowercase
// form of an identifier, the in-memory format, the zero GUID, empty text and a bare name all find
// no encoder.
TEST(BitmapImage, EncoderIsFoundOnlyForTheUpperCaseIdentifier) {
  BitmapImage image;
  for (const std::string* format : {&pngFormat, &bmpFormat, &jpegFormat}) {
    std::string encoder = image.findEncoderClsid(*format);
    EXPECT_EQ(encoder.size(), 38u) << *format;
    EXPECT_EQ(encoder.front(), '{');
    EXPECT_EQ(encoder, BitmapImage::guidToText(BitmapImage::clsidFromText(encoder)));
  }
  EXPECT_NE(image.findEncoderClsid(pngFormat), image.findEncoderClsid(bmpFormat));
  struct Case {
    std::string format;
  } none[] = {{"{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"}, {memoryBmpFormat}, {zeroFormat}, {""}, {"png"}};
  for (const auto& c : none) EXPECT_EQ(image.findEncoderClsid(c.format), "") << c.format;
}

TEST(BitmapImage, GuidTextRoundTrip) {
  GUID png = BitmapImage::clsidFromText(pngFormat);
  EXPECT_EQ(BitmapImage::guidToText(png), pngFormat);
  EXPECT_EQ(BitmapImage::guidToText(GUID{}), zeroFormat);
  // Text that does not parse as a GUID, including one cut short, turns into the zero GUID.
  for (const char* notGuid : {"", "no guid", "{B96B3CAF-0728-11D3-9D7B}"})
    EXPECT_EQ(BitmapImage::guidToText(BitmapImage::clsidFromText(notGuid)), zeroFormat) << notGuid;
}

TEST(BitmapImage, RoundTripThroughBytes) {
  struct Case {
    const std::string& format;
    int tolerance;
  } cases[] = {{pngFormat, 0}, {bmpFormat, 0}, {jpegFormat, -1}};
  for (const auto& c : cases) {
    BitmapImage source;
    fixtures::drawPattern(source, 6, 5);
    Bytes encoded = source.saveToBytes(c.format);
    ASSERT_FALSE(encoded.empty()) << c.format;

    BitmapImage copy;
    Bytes before = copy.heldEncodedBytes();
    ASSERT_TRUE(copy.loadFromBytes(encoded)) << c.format;
    EXPECT_EQ(copy.heldEncodedBytes(), before);  // loading from bytes keeps them
    EXPECT_EQ(copy.getWidth(), 6);
    EXPECT_EQ(copy.getHeight(), 5);
    if (c.tolerance == 0) {
      for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y)
          EXPECT_EQ(copy.getPixel(x, y), fixtures::patternColour(x, y)) << c.format << " " << x << "," << y;
      // The picture's own format is the default.
      EXPECT_EQ(copy.saveToBytes(), copy.saveToBytes(c.format));
    }
    int alpha = 0;
    copy.getPixel(2, 2, &alpha);
    // A decoded picture is fully opaque in every format.
    EXPECT_EQ(alpha, 255) << c.format;
  }
}

// A uniform colour is used here because JPEG can still keep it within 8 per channel. The shifts
// pick out red, green and blue.
TEST(BitmapImage, JpegKeepsAUniformColourClose) {
  BitmapImage source;
  ASSERT_TRUE(source.createBlank(16, 16));
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 16; ++y) source.setPixel(x, y, 0x4080C0);
  BitmapImage copy;
  ASSERT_TRUE(copy.loadFromBytes(source.saveToBytes(jpegFormat)));
  int got = copy.getPixel(8, 8);
  for (int shift : {0, 8, 16})
    EXPECT_NEAR((got >> shift) & 255, (0x4080C0 >> shift) & 255, 8) << shift;
}

TEST(BitmapImage, RoundTripThroughAFileWithAChinesePath) {
  TempDir folder("chinese_path");
  // The path is a UTF-8 std::string, and the file calls must carry it to the system as the same
  // name.
  std::string path = folder.file("截图_测试.png");
  BitmapImage source;
  fixtures::drawPattern(source, 5, 4);
  ASSERT_TRUE(source.saveToFile(path, pngFormat));
  Bytes onDisk = readWholeFile(path);
  ASSERT_FALSE(onDisk.empty());

  BitmapImage loaded;
  ASSERT_TRUE(loaded.loadFromFile(path));
  EXPECT_EQ(loaded.heldEncodedBytes(), onDisk);
  EXPECT_EQ(loaded.getRawFormat(), pngFormat);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(loaded.getPixel(x, y), fixtures::patternColour(x, y)) << x << "," << y;

  // Saved again in its own format, to a second Chinese name.
  std::string again = folder.file("再存.bmp");
  // With no format given, the picture is saved in its own raw format, PNG, even under a .bmp name,
  // as the check after the reload confirms.
  EXPECT_TRUE(loaded.saveToFile(again));
  BitmapImage reloaded;
  ASSERT_TRUE(reloaded.loadFromFile(again));
  EXPECT_EQ(reloaded.getRawFormat(), pngFormat);
  EXPECT_EQ(reloaded.getPixel(4, 3), fixtures::patternColour(4, 3));
}

// Each failed load leaves no picture. What stays held is whatever bytes could be read: nothing for
// a missing file or an empty path, and the 10 bytes of "no picture" for the junk file.
TEST(BitmapImage, LoadFromFileFailures) {
  TempDir folder("load_failures");
  std::string good = folder.file("good.png");
  std::string junk = folder.file("junk.png");
  ASSERT_TRUE(writeWholeFile(good, fixtures::encodedPattern(3, 3, pngFormat)));
  ASSERT_TRUE(writeWholeFile(junk, toBytes("no picture")));

  BitmapImage image;
  ASSERT_TRUE(image.loadFromFile(good));
  ASSERT_FALSE(image.heldEncodedBytes().empty());

  struct Case {
    std::string path;
    size_t encodedSize;
  } cases[] = {
      {folder.file("missing.png"), 0},
      {"", 0},
      {junk, 10},  // what could be read stays
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(image.loadFromFile(good));
    EXPECT_FALSE(image.loadFromFile(c.path)) << c.path;
    EXPECT_EQ(image.heldEncodedBytes().size(), c.encodedSize) << c.path;
    EXPECT_EQ(image.getWidth(), 0) << c.path;
  }
}

// A drawn picture has the in-memory format, which has no encoder. Saving by its own format, by
// that format named outright, by a lowercase identifier or by empty text therefore fails. Each
// failure leaves the existing file byte for byte and creates no new file.
TEST(BitmapImage, SaveWithoutAnEncoderLeavesAnExistingFileIntact) {
  TempDir folder("no_encoder");
  std::string path = folder.file("保留.png");
  Bytes keep = fixtures::encodedPattern(2, 2, pngFormat);
  ASSERT_TRUE(writeWholeFile(path, keep));

  BitmapImage image;
  fixtures::drawPattern(image, 3, 3);
  ASSERT_EQ(image.getRawFormat(), memoryBmpFormat);
  struct Case {
    std::optional<std::string_view> format;
  } cases[] = {{std::nullopt}, {memoryBmpFormat}, {"{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"}, {""}};
  for (const auto& c : cases) {
    EXPECT_FALSE(image.saveToFile(path, c.format)) << c.format.value_or("(own)");
    EXPECT_EQ(readWholeFile(path), keep) << c.format.value_or("(own)");
    EXPECT_TRUE(image.saveToBytes(c.format).empty()) << c.format.value_or("(own)");
  }
  std::string fresh = folder.file("fresh.png");
  EXPECT_FALSE(image.saveToFile(fresh));
  EXPECT_FALSE(isFile(fresh));
}

TEST(BitmapImage, ReloadingReleasesTheHeldPicture) {
  TempDir folder("reload");
  std::string first = folder.file("first.png");
  ASSERT_TRUE(writeWholeFile(first, fixtures::encodedPattern(3, 3, pngFormat)));
  Bytes other = fixtures::encodedPattern(4, 2, bmpFormat);

  // Each way of giving the object a new picture lets go of a loaded file.
  struct Case {
    const char* how;
    bool (*reload)(BitmapImage&, const Bytes&);
  } cases[] = {
      {"loadFromBytes", [](BitmapImage& i, const Bytes& b) { return i.loadFromBytes(b); }},
      {"createBlank", [](BitmapImage& i, const Bytes&) { return i.createBlank(4, 2); }},
      {"loadFromBytes of no picture", [](BitmapImage& i, const Bytes&) { return !i.loadFromBytes(toBytes("x")); }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeWholeFile(first, fixtures::encodedPattern(3, 3, pngFormat))) << c.how;
    BitmapImage image;
    ASSERT_TRUE(image.loadFromFile(first)) << c.how;
    EXPECT_TRUE(c.reload(image, other)) << c.how;
    // The delete succeeds only if the reload let go of the loaded file.
    EXPECT_TRUE(DeleteFileW(toWide(first).c_str())) << c.how;
  }

  BitmapImage image;
  ASSERT_TRUE(writeWholeFile(first, fixtures::encodedPattern(3, 3, pngFormat)));
  ASSERT_TRUE(image.loadFromFile(first));
  ASSERT_TRUE(image.loadFromBytes(other));
  EXPECT_EQ(image.getWidth(), 4);
  EXPECT_EQ(image.getRawFormat(), bmpFormat);
}

// Each getHbitmap call makes a new bitmap and deletes the one it held, which is why GetObjectA
// fails on the first handle.
TEST(BitmapImage, EachNewGdiBitmapReplacesAndDeletesTheHeldOne) {
  BitmapImage image;
  fixtures::drawPattern(image, 4, 4);
  HBITMAP first = image.getHbitmap();
  ASSERT_NE(first, nullptr);
  BITMAP description{};
  ASSERT_NE(GetObjectA(first, sizeof description, &description), 0);
  EXPECT_EQ(description.bmWidth, 4);

  EXPECT_EQ(image.getBitsPerPixel(), 32);
  HBITMAP second = image.getHbitmap(0xFF00FF00);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(GetObjectA(first, sizeof description, &description), 0);  // deleted

  // Without a picture nothing new is made; the held one stays.
  image.dispose();
  // After dispose there is no picture to draw from, so the last bitmap is returned again.
  EXPECT_EQ(image.getHbitmap(), second);
  EXPECT_EQ(image.getBitsPerPixel(), 32);
}

// The clone is a separate picture. After setHandle hands it to another object, it outlives the
// source's dispose.
TEST(BitmapImage, CloneBelongsToTheCaller) {
  BitmapImage source;
  fixtures::drawPattern(source, 3, 2);
  BitmapImage::GpImage* clone = nullptr;
  ASSERT_TRUE(source.cloneImage(clone));
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone, source.getHandle());

  BitmapImage owner;
  owner.setHandle(clone);
  source.dispose();
  EXPECT_EQ(owner.getWidth(), 3);
  EXPECT_EQ(owner.getPixel(2, 1), fixtures::patternColour(2, 1));
}

// The other object is destroyed at the end of the block. The survivor must still read, write and
// encode afterwards.
TEST(BitmapImage, TwoLiveObjectsEachKeepTheirOwnStartUp) {
  Bytes png = fixtures::encodedPattern(3, 3, pngFormat);
  BitmapImage survivor;
  {
    BitmapImage other;
    ASSERT_TRUE(other.loadFromBytes(png));
    ASSERT_TRUE(survivor.loadFromBytes(png));
  }
  EXPECT_EQ(survivor.getWidth(), 3);
  EXPECT_EQ(survivor.getPixel(1, 1), fixtures::patternColour(1, 1));
  EXPECT_TRUE(survivor.setPixel(1, 1, 0x010203));
  EXPECT_EQ(survivor.getPixel(1, 1), 0x010203);
  EXPECT_FALSE(survivor.saveToBytes(pngFormat).empty());
  BitmapImage later;
  EXPECT_TRUE(later.loadFromBytes(survivor.saveToBytes(bmpFormat)));
  EXPECT_EQ(later.getPixel(1, 1), 0x010203);
}

// The hand-over that every image transform ends with.
class TransformingImage : public BitmapImage {
 public:
  // Fills a same-size blank picture everywhere except row 0 and column 0, so pixel 0,0 stays
  // transparent black. It then hands that picture over in the format the object held before.
  Bytes fillWith(int colour) {
    BitmapImage result;
    int w = getWidth(), h = getHeight();
    std::string rawFormat = getRawFormat();
    result.createBlank(w, h);
    for (int x = 1; x < w; ++x)
      for (int y = 1; y < h; ++y) result.setPixel(x, y, colour);
    // takePictureOf returns the result encoded in rawFormat, and afterwards the object holds that
    // result picture and those bytes.
    return takePictureOf(result, rawFormat);
  }
};

// The first fill encodes as PNG because the loaded picture was PNG. After it, the object's own raw
// format is the in-memory one. So the second fill changes the pixels but yields no bytes and
// clears the held bytes.
TEST(BitmapImage, TransformHandOverKeepsTheResultPicture) {
  TransformingImage image;
  ASSERT_TRUE(image.loadFromBytes(fixtures::encodedPattern(3, 3, pngFormat)));
  Bytes first = image.fillWith(0x00FF00);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(image.heldEncodedBytes(), first);
  EXPECT_EQ(image.getPixel(2, 2), 0x00FF00);
  EXPECT_EQ(image.getPixelArgb(0, 0), 0u);
  EXPECT_EQ(image.getRawFormat(), memoryBmpFormat);

  BitmapImage decoded;
  ASSERT_TRUE(decoded.loadFromBytes(first));
  EXPECT_EQ(decoded.getRawFormat(), pngFormat);
  EXPECT_EQ(decoded.getPixel(1, 1), 0x00FF00);

  // The in-memory format has no encoder: the picture changes, the bytes go.
  EXPECT_TRUE(image.fillWith(0x0000FF).empty());
  EXPECT_TRUE(image.heldEncodedBytes().empty());
  EXPECT_EQ(image.getPixel(1, 2), 0x0000FF);
}

}  // namespace
