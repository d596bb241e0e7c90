// Average colour, the thresholds and the 3 x 3 median on small pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "picture/bitmap_image.h"
#include "platform/random.h"
#include "transforms_support.h"

using namespace transforms_test;

namespace {

// Short names keep each expected row one short name per pixel.
constexpr int B = black;
constexpr int W = white;
constexpr int _ = blank;

// Visited pixels (columns 1-4, rows 1-3) cover the channel tests' borders;
// row 0 and column 0 are never written.
const Grid channelSource = {
    {grey(10), rgb(200, 50, 50), grey(128), grey(127), white},
    {rgb(200, 50, 50), grey(127), grey(128), rgb(128, 128, 127), rgb(200, 50, 50)},
    {grey(2), rgb(2, 2, 1), white, black, rgb(0, 255, 0)},
    {grey(200), grey(30), rgb(130, 140, 150), grey(255), grey(2)},
};

// Twelve different colours, 4 x 3.
Grid sourceForWindows() {
  Grid g;
  for (int y = 0; y < 3; ++y) {
    std::vector<int> row;
    // Red differs by column and green by row, so no two of the twelve pixels match and each window
    // holds its own values.
    for (int x = 0; x < 4; ++x) row.push_back(rgb(40 * x + 3, 70 * y + 5, (x * 5 + y * 13) % 256));
    g.push_back(row);
  }
  return g;
}

}  // namespace

// Row 0 and column 0 stay blank in every result, and each inverted case is its partner with B and
// W swapped. Threshold 255 makes every visited pixel black and its inversion every one white;
// grey(127) and grey(128) stand side by side on either side of 127.
TEST(TransformStatistics, ChannelThresholds) {
  runGridCases({
      {"threshold127", [](BitmapImage& p) { return p.threshold127(); }, channelSource,
       {{_, _, _, _, _}, {_, B, W, W, W}, {_, B, W, B, W}, {_, B, W, W, B}}},
      {"threshold127Inverted", [](BitmapImage& p) { return p.threshold127Inverted(); }, channelSource,
       {{_, _, _, _, _}, {_, W, B, B, B}, {_, W, B, W, B}, {_, W, B, B, W}}},
      {"thresholdAt(127)", [](BitmapImage& p) { return p.thresholdAt(127); }, channelSource,
       {{_, _, _, _, _}, {_, B, W, B, B}, {_, B, W, B, B}, {_, B, W, W, B}}},
      {"thresholdAtInverted(127)", [](BitmapImage& p) { return p.thresholdAtInverted(127); }, channelSource,
       {{_, _, _, _, _}, {_, W, B, W, W}, {_, W, B, W, W}, {_, W, B, B, W}}},
      {"thresholdAt(1)", [](BitmapImage& p) { return p.thresholdAt(1); }, channelSource,
       {{_, _, _, _, _}, {_, W, W, W, W}, {_, B, W, B, B}, {_, W, W, W, W}}},
      {"thresholdAt(255)", [](BitmapImage& p) { return p.thresholdAt(255); }, channelSource,
       {{_, _, _, _, _}, {_, B, B, B, B}, {_, B, B, B, B}, {_, B, B, B, B}}},
      {"thresholdAtInverted(255)", [](BitmapImage& p) { return p.thresholdAtInverted(255); }, channelSource,
       {{_, _, _, _, _}, {_, W, W, W, W}, {_, W, W, W, W}, {_, W, W, W, W}}},
  });
}

// Values outside 1 .. 255 return no bytes and leave pixels and the PNG format as loaded.
TEST(TransformStatistics, ThresholdOutsideOneTo255ChangesNothing) {
  for (int threshold : {0, 256, -1}) {
    for (bool inverted : {false, true}) {
      BitmapImage picture;
      loadGrid(picture, channelSource);
      Bytes bytes = inverted ? picture.thresholdAtInverted(threshold) : picture.thresholdAt(threshold);
      EXPECT_TRUE(bytes.empty());
      EXPECT_EQ(readGrid(picture), channelSource);
      EXPECT_EQ(picture.getRawFormat(), fixtures::pngFormat);
    }
  }
}

TEST(TransformStatistics, AverageCountsEveryPixelButSumsTheVisitedOnes) {
  BitmapImage white10;
  loadGrid(white10, filled(10, 10, white));
  int r = 0, g = 0, b = 0;
  // Only rows and columns 1 onward are summed, but the divisor is the full count: 81 white pixels
  // over 100 give 255 x 81 / 100 = 206.55, truncated to 206.
  EXPECT_EQ(white10.averageColor(r, g, b), grey(206));  // 255 x 81 / 100
  EXPECT_EQ(r, 206);
  EXPECT_EQ(g, 206);
  EXPECT_EQ(b, 206);

  // Row 0 is white but not summed; the eight pixels all count.
  BitmapImage strip;
  loadGrid(strip, {{white, white, white, white}, {white, grey(80), grey(8), rgb(16, 0, 80)}});
  // Three summed pixels over eight: red (80 + 8 + 16) / 8 = 13, green (80 + 8 + 0) / 8 = 11, blue
  // (80 + 8 + 80) / 8 = 21.
  EXPECT_EQ(strip.averageColor(r, g, b), rgb(13, 11, 21));

  BitmapImage empty;
  r = g = b = 7;
  // Without a picture the result is 0 and the outputs are zeroed, overwriting the 7s.
  EXPECT_EQ(empty.averageColor(r, g, b), 0);
  EXPECT_EQ(r + g + b, 0);
}

TEST(TransformStatistics, AverageOfAPictureBeyondThe32BitSums) {
  // 3000 x 3000 white: the red sum, 255 x 2999 x 2999, passes 2^31.
  BitmapImage picture;
  // The picture is made and cleared to white directly, with no PNG round trip. The 2999 x 2999 =
  // 8,994,001 summed pixels give a red sum of 2,293,470,255; over 9,000,000 pixels that is 254.8,
  // so 254 shows the sums did not wrap.
  ASSERT_TRUE(picture.createBlank(3000, 3000));
  Gdiplus::GpGraphics* surface = nullptr;
  ASSERT_EQ(Gdiplus::DllExports::GdipGetImageGraphicsContext(picture.getHandle(), &surface), Gdiplus::Ok);
  Gdiplus::DllExports::GdipGraphicsClear(surface, 0xFFFFFFFF);
  Gdiplus::DllExports::GdipDeleteGraphics(surface);
  int r = 0, g = 0, b = 0;
  EXPECT_EQ(picture.averageColor(r, g, b), grey(254));
  EXPECT_EQ(r, 254);
}

// Each visited pixel is set against the averages: white (206) stays white, black stays black, and
// against 13, 11, 21 grey(80) and rgb(16, 0, 80) turn white while grey(8) turns black.
TEST(TransformStatistics, ThresholdByAverage) {
  runGridCases({
      {"white 10 x 10", [](BitmapImage& p) { return p.thresholdByAverage(); }, filled(10, 10, white),
       [] {
         // Row and column 0 are blanked to match the places the transform never writes.
         Grid g = filled(10, 10, white);
         for (auto& row : g) row[0] = blank;
         g[0] = std::vector<int>(10, blank);
         return g;
       }()},
      {"black", [](BitmapImage& p) { return p.thresholdByAverage(); }, filled(4, 3, black),
       {{_, _, _, _}, {_, B, B, B}, {_, B, B, B}}},
      {"averages 13, 11, 21", [](BitmapImage& p) { return p.thresholdByAverage(); },
       {{white, white, white, white}, {white, grey(80), grey(8), rgb(16, 0, 80)}}, {{_, _, _, _}, {_, W, B, W}}},
  });
}

// All black shows a pixel equal to the midrange, here 0, turning white; 64 and 192 split at 128.
// In the local one-colour case the window at (4, 3) reaches column 5 and row 4, so five of its
// nine places lie outside, against at most three for any other window.
TEST(TransformStatistics, Midranges) {
  const Grid twoGreys = {
      {white, white, white, white, white},
      {white, grey(100), grey(100), grey(120), grey(120)},
      {white, grey(100), grey(100), grey(120), grey(120)},
      {white, grey(100), grey(100), grey(120), grey(120)},
  };
  runGridCases({
      // Row 0 and column 0 take no part: the midrange is grey 110.
      {"global, two greys", [](BitmapImage& p) { return p.thresholdGlobalMidrange(); }, twoGreys,
       {{_, _, _, _, _}, {_, B, B, W, W}, {_, B, B, W, W}, {_, B, B, W, W}}},
      {"global, 64 and 192", [](BitmapImage& p) { return p.thresholdGlobalMidrange(); },
       {{B, B, B}, {B, grey(64), grey(192)}, {B, grey(64), grey(192)}}, {{_, _, _}, {_, B, W}, {_, B, W}}},
      {"global, black", [](BitmapImage& p) { return p.thresholdGlobalMidrange(); }, filled(3, 3, black),
       {{_, _, _}, {_, W, W}, {_, W, W}}},
      {"local, black", [](BitmapImage& p) { return p.thresholdLocalMidrange(); }, filled(4, 3, black),
       {{_, _, _, _}, {_, W, W, W}, {_, W, W, W}}},
      // Only the bottom-right window has a majority of outside (black) neighbours.
      {"local, one colour", [](BitmapImage& p) { return p.thresholdLocalMidrange(); }, filled(5, 4, grey(50)),
       {{_, _, _, _, _}, {_, W, W, W, W}, {_, W, W, W, W}, {_, W, W, W, B}}},
  });
}

// The lone black at (4, 3) comes from the same five outside places of nine. In the packed case the
// window at (1, 1) sorts 255 five times before 65536 four times, so its fifth value is red; at (2,
// 2) five outside zeros make the fifth value 0.
TEST(TransformStatistics, MedianFilter) {
  const int c = rgb(30, 60, 90);
  Grid speck = filled(5, 4, c);
  speck[2][2] = white;
  runGridCases({
      {"one colour", [](BitmapImage& p) { return p.medianFilter(); }, filled(5, 4, c),
       {{_, _, _, _, _}, {_, c, c, c, c}, {_, c, c, c, c}, {_, c, c, c, B}}},
      {"a white speck goes", [](BitmapImage& p) { return p.medianFilter(); }, speck,
       {{_, _, _, _, _}, {_, c, c, c, c}, {_, c, c, c, c}, {_, c, c, c, B}}},
      // Whole packed colours are ordered, blue weighing most: five reds beat four blues.
      {"packed order", [](BitmapImage& p) { return p.medianFilter(); },
       {{rgb(255, 0, 0), rgb(0, 0, 1), rgb(255, 0, 0)},
        {rgb(0, 0, 1), rgb(255, 0, 0), rgb(0, 0, 1)},
        {rgb(255, 0, 0), rgb(0, 0, 1), rgb(255, 0, 0)}},
       {{_, _, _}, {_, rgb(255, 0, 0), rgb(255, 0, 0)}, {_, rgb(255, 0, 0), black}}},
  });
}

TEST(TransformStatistics, PictureTooSmallOrMissing) {
  // One pixel high: nothing is visited and the blank comes back encoded.
  BitmapImage line;
  loadGrid(line, {{white, white, white}});
  EXPECT_FALSE(line.threshold127().empty());
  EXPECT_EQ(readGrid(line), (Grid{{_, _, _}}));

  // Without a picture the median returns no bytes and the object holds none.
  BitmapImage empty;
  EXPECT_TRUE(empty.medianFilter().empty());
  EXPECT_EQ(empty.getHandle(), nullptr);
  EXPECT_TRUE(empty.heldEncodedBytes().empty());
}

TEST(TransformStatistics, SecondTransformHasNoEncoder) {
  BitmapImage picture;
  loadGrid(picture, channelSource);
  // The first transform returns bytes; the second returns none and empties heldEncodedBytes,
  // though its pixels are still written.
  EXPECT_FALSE(picture.threshold127().empty());
  EXPECT_TRUE(picture.threshold127Inverted().empty());
  EXPECT_TRUE(picture.heldEncodedBytes().empty());
  // The picture itself was still turned over.
  EXPECT_EQ(readGrid(picture), (Grid{{_, _, _, _, _}, {_, W, B, B, B}, {_, W, B, W, B}, {_, W, B, B, W}}));
}

TEST(TransformStatistics, WindowSortsLeaveTheGeneratorAsTheirQuicksorts) {
  // Each window is quicksorted from seed 31, so the last window decides where
  // the shared generator ends: the bottom-right one, column by column, with
  // black outside.
  const Grid source = sourceForWindows();
  // The window is filled in the order the transform reads it, dx outer and dy inner, with 0 for
  // places outside the 4 x 3 picture; around (3, 2) those are column 4 and row 3.
  Array1<int> lastWindow;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      int x = 3 + dx, y = 2 + dy;
      lastWindow.append(x < 4 && y < 3 ? source[static_cast<size_t>(y)][static_cast<size_t>(x)] : 0);
    }
  for (int sorts : {1, 2}) {
    SCOPED_TRACE(sorts);
    BitmapImage picture;
    loadGrid(picture, source);
    // Seeding 99 first means only a reseed inside the sorts could bring the generator to the state
    // checked below.
    seedRandom(99u);
    if (sorts == 1)
      picture.medianFilter();
    else
      picture.thresholdLocalMidrange();
    // One draw after the transform is matched against one draw after sorting a copy of the last
    // window; for the local midrange the copy is sorted twice, the second time already in order.
    int afterTransform = randomBetween(1, 1000000000);
    Array1<int> window = lastWindow;
    for (int i = 0; i < sorts; ++i) BitmapImage::quickSort(window);
    EXPECT_EQ(randomBetween(1, 1000000000), afterTransform);
  }
}
