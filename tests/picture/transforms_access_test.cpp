// The pixel transforms give the same bytes whether their pixels go through
// one platform call each or through one locked copy of the bits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "picture/bitmap_image.h"
#include "picture/pixel_transform.h"
#include "transforms_support.h"

using namespace transforms_test;

namespace {

// Varied colours with some pure white and black for the spreads.
Grid mixedPicture() {
  // A 9 x 7 grid indexed [y][x]. Where x + y is a multiple of 5 the pixel is white. Otherwise it
  // is black where x * y % 7 == 3, and the pattern colour elsewhere. For example, (1, 3) has x + y
  // = 4 and x * y = 3, so it is black.
  Grid g;
  for (int y = 0; y < 7; ++y) {
    std::vector<int> row;
    for (int x = 0; x < 9; ++x) row.push_back((x + y) % 5 == 0 ? white : (x * y) % 7 == 3 ? black : fixtures::patternColour(x, y));
    g.push_back(row);
  }
  return g;
}

// The same colours in memory, with alpha from 0 to 255: the transforms drop it.
void loadTranslucent(BitmapImage& picture) {
  // The colours of mixedPicture with alpha (x * 37 + y * 11) % 256 in the top byte; at (1, 1) that
  // is 48.
  Grid g = mixedPicture();
  picture.createBlank(9, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      picture.setPixelArgb(x, y, (static_cast<BitmapImage::Argb>((x * 37 + y * 11) % 256) << 24) |
                                     BitmapImage::argbFromColor(g[static_cast<size_t>(y)][static_cast<size_t>(x)], 0));
}

// setPixelAccess is process-wide, so this puts LockedCopy back even when an assertion leaves the
// test early, and later tests start from the usual mode.
struct AccessRestorer {
  ~AccessRestorer() { setPixelAccess(PixelAccess::LockedCopy); }
};

}  // namespace

TEST(TransformAccess, PerCallAndLockedCopyGiveTheSameBytes) {
  AccessRestorer restore;
  // Each transform runs with fixed arguments, so both access modes see exactly the same call.
  const std::pair<std::string, std::function<Bytes(BitmapImage&)>> transforms[] = {
      {"thresholdByAverage", [](BitmapImage& p) { return p.thresholdByAverage(); }},
      {"thresholdLocalMidrange", [](BitmapImage& p) { return p.thresholdLocalMidrange(); }},
      {"thresholdGlobalMidrange", [](BitmapImage& p) { return p.thresholdGlobalMidrange(); }},
      {"crossEdges", [](BitmapImage& p) { return p.crossEdges(); }},
      {"smoothVertical", [](BitmapImage& p) { return p.smoothVertical(); }},
      {"smoothHorizontal", [](BitmapImage& p) { return p.smoothHorizontal(); }},
      {"medianFilter", [](BitmapImage& p) { return p.medianFilter(); }},
      {"gradientEdges", [](BitmapImage& p) { return p.gradientEdges(); }},
      {"grayscaleWeighted", [](BitmapImage& p) { return p.grayscaleWeighted(0.5, 0.25); }},
      {"grayscaleLuma", [](BitmapImage& p) { return p.grayscaleLuma(); }},
      {"spreadWhite", [](BitmapImage& p) { return p.spreadWhite(); }},
      {"spreadBlack", [](BitmapImage& p) { return p.spreadBlack(); }},
      {"spreadWhiteThenBlack", [](BitmapImage& p) { return p.spreadWhiteThenBlack(); }},
      {"spreadBlackThenWhite", [](BitmapImage& p) { return p.spreadBlackThenWhite(); }},
      {"grayscaleAverage", [](BitmapImage& p) { return p.grayscaleAverage(); }},
      {"grayscaleMax", [](BitmapImage& p) { return p.grayscaleMax(); }},
      {"grayscaleMin", [](BitmapImage& p) { return p.grayscaleMin(); }},
      {"invertColors", [](BitmapImage& p) { return p.invertColors(); }},
      {"shiftHorizontal", [](BitmapImage& p) { return p.shiftHorizontal(4, 1); }},
      {"shiftVertical", [](BitmapImage& p) { return p.shiftVertical(2); }},
      {"mirrorHorizontal", [](BitmapImage& p) { return p.mirrorHorizontal(); }},
      {"rotateByAngle", [](BitmapImage& p) { return p.rotateByAngle(33); }},
      {"mirrorVertical", [](BitmapImage& p) { return p.mirrorVertical(); }},
      {"threshold127", [](BitmapImage& p) { return p.threshold127(); }},
      {"threshold127Inverted", [](BitmapImage& p) { return p.threshold127Inverted(); }},
      {"thresholdAt", [](BitmapImage& p) { return p.thresholdAt(100); }},
      {"thresholdAtInverted", [](BitmapImage& p) { return p.thresholdAtInverted(100); }},
  };
  for (const auto& [name, run] : transforms) {
    SCOPED_TRACE(name);
    // Two pictures are needed because each transform also changes the picture it runs on, and
    // those pixels are compared afterwards.
    BitmapImage byCall, byCopy;
    loadGrid(byCall, mixedPicture());
    loadGrid(byCopy, mixedPicture());
    // The mode is switched just before each run, so each picture is transformed under exactly one
    // mode.
    setPixelAccess(PixelAccess::PerCall);
    Bytes callBytes = run(byCall);
    setPixelAccess(PixelAccess::LockedCopy);
    Bytes copyBytes = run(byCopy);
    // Requiring bytes rules out both runs failing and comparing equal as two empty results.
    EXPECT_FALSE(callBytes.empty());
    EXPECT_EQ(callBytes, copyBytes);
    // Besides the returned bytes, the pixels left in each picture must agree.
    EXPECT_EQ(readGrid(byCall), readGrid(byCopy));

    BitmapImage seeThroughByCall, seeThroughByCopy;
    loadTranslucent(seeThroughByCall);
    loadTranslucent(seeThroughByCopy);
    setPixelAccess(PixelAccess::PerCall);
    run(seeThroughByCall);
    setPixelAccess(PixelAccess::LockedCopy);
    run(seeThroughByCopy);
    // For the translucent pictures only the resulting pixels are compared, which shows that the
    // alpha is handled the same way in both modes.
    EXPECT_EQ(readGrid(seeThroughByCall), readGrid(seeThroughByCopy));
  }
}

TEST(TransformAccess, AverageIsTheSameEitherWay) {
  AccessRestorer restore;
  BitmapImage picture;
  loadGrid(picture, mixedPicture());
  // averageColor returns a value and also fills the three channel outputs, so all four are
  // compared.
  int r1, g1, b1, r2, g2, b2;
  setPixelAccess(PixelAccess::PerCall);
  int byCall = picture.averageColor(r1, g1, b1);
  setPixelAccess(PixelAccess::LockedCopy);
  int byCopy = picture.averageColor(r2, g2, b2);
  EXPECT_EQ(byCall, byCopy);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(g1, g2);
  EXPECT_EQ(b1, b2);
}

// pixelBufferSize gives the entry count width * height, or 0 when no copy should be made. 1080 x
// 2400 gives 2592000. 65536 squared wraps to 0 and 65536 x 65537 wraps to 65536 in 32 bits. 46341
// squared is 2147488281, above INT_MAX. Zero or negative sides also give 0.
TEST(TransformAccess, ACopyThatCannotBeSizedIsNeverMade) {
  struct Case {
    int width, height;
    std::size_t entries;
  } cases[] = {
      {1080, 2400, 2592000u},
      {65536, 65536, 0},  // wraps to 0 when counted in 32 bits
      {65536, 65537, 0},  // wraps to 65536
      {46341, 46341, 0},  // fits 32 bits, not a 32-bit process
      {0, 10, 0},
      {-5, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(pixelBufferSize(c.width, c.height), c.entries);
  }
}

TEST(TransformAccess, APictureTooLargeForACopyGoesOneCallPerPixel) {
  AccessRestorer restore;
  struct LimitRestorer {
    // The previous limit is saved and restored on exit. A limit of 10 entries is below the 9 x 7 =
    // 63 of the test picture, so LockedCopy cannot make its copy.
    std::uint64_t before = setPixelBufferLimit(10);
    ~LimitRestorer() { setPixelBufferLimit(before); }
  } limit;
  const std::pair<std::string, std::function<Bytes(BitmapImage&)>> transforms[] = {
      {"medianFilter", [](BitmapImage& p) { return p.medianFilter(); }},
      {"invertColors", [](BitmapImage& p) { return p.invertColors(); }},
      {"mirrorHorizontal", [](BitmapImage& p) { return p.mirrorHorizontal(); }},
  };
  for (const auto& [name, run] : transforms) {
    SCOPED_TRACE(name);
    BitmapImage byCall, tooLarge;
    loadGrid(byCall, mixedPicture());
    loadGrid(tooLarge, mixedPicture());
    setPixelAccess(PixelAccess::PerCall);
    Bytes callBytes = run(byCall);
    setPixelAccess(PixelAccess::LockedCopy);
    // Even in LockedCopy mode this picture exceeds the limit, so it must take the per-call path
    // and still match.
    Bytes fallbackBytes = run(tooLarge);
    EXPECT_FALSE(fallbackBytes.empty());
    EXPECT_EQ(callBytes, fallbackBytes);
    EXPECT_EQ(readGrid(byCall), readGrid(tooLarge));
  }
  int r1, g1, b1, r2, g2, b2;
  BitmapImage picture;
  loadGrid(picture, mixedPicture());
  setPixelAccess(PixelAccess::PerCall);
  int byCall = picture.averageColor(r1, g1, b1);
  setPixelAccess(PixelAccess::LockedCopy);
  EXPECT_EQ(picture.averageColor(r2, g2, b2), byCall);
  // The channels are compared once more, combined into a single number as r * 65536 + g * 256 + b.
  EXPECT_EQ(r1 * 65536 + g1 * 256 + b1, r2 * 65536 + g2 * 256 + b2);
}
