// Greyscales, inversion, smoothing, edges and spreading on small pictures.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "picture/bitmap_image.h"
#include "transforms_support.h"

using namespace transforms_test;

namespace {

// These one-letter names keep the grids readable. Every expected grid has blank in its top row and
// left column, which the transforms do not write.
constexpr int B = black;
constexpr int W = white;
constexpr int _ = blank;

// Visited: (1,1) (10,20,31), (2,1) (10,200,30), (3,1) grey 128, (4,1) white,
// (1,2) grey 100, (2,2) red, (3,2) blue, (4,2) black.
const Grid colourSource = {
    {grey(7), rgb(10, 20, 31), rgb(10, 20, 31), rgb(10, 20, 31), rgb(10, 20, 31)},
    {rgb(10, 20, 31), rgb(10, 20, 31), rgb(10, 200, 30), grey(128), white},
    {rgb(10, 200, 30), grey(100), rgb(255, 0, 0), rgb(0, 0, 255), black},
};

// Fills the 4 x 2 block from (1, 1) to (4, 2) in the order of the comment above.
Grid greys(int a, int b, int c, int d, int e, int f, int g, int h) {
  return {{_, _, _, _, _}, {_, grey(a), grey(b), grey(c), grey(d)}, {_, grey(e), grey(f), grey(g), grey(h)}};
}

// One colour; a white pixel at (2, 2), two pixels from every edge of 5 x 5.
Grid blackWithWhiteAt22() {
  // filled takes the width first, then the height; rows are indexed [y][x], so g[2][2] is the
  // middle pixel.
  Grid g = filled(5, 5, black);
  g[2][2] = white;
  return g;
}

}  // namespace

TEST(TransformFilters, OnePixelInOnePixelOut) {
  // As examples, the average of (10, 200, 30) is 80, and red alone averages to 255 / 3 = 85.
  // Weighted 2, 0 makes red 255 into grey 510, which is 0x1FE. Packed into all three channels
  // without masking, 0x1FE | 0x1FE00 | 0x1FE0000 is 0x1FFFFFE, and its low 24 bits are 0xFFFFFE. A
  // NaN weight gives grey 0, so the pixel is black.
  runGridCases({
      {"grayscaleAverage", [](BitmapImage& p) { return p.grayscaleAverage(); }, colourSource,
       greys(20, 80, 128, 255, 100, 85, 85, 0)},
      {"grayscaleMax", [](BitmapImage& p) { return p.grayscaleMax(); }, colourSource,
       greys(31, 200, 128, 255, 100, 255, 255, 0)},
      {"grayscaleMin", [](BitmapImage& p) { return p.grayscaleMin(); }, colourSource,
       greys(10, 10, 128, 255, 100, 0, 0, 0)},
      {"grayscaleLuma", [](BitmapImage& p) { return p.grayscaleLuma(); }, colourSource,
       greys(18, 123, 127, 255, 100, 76, 29, 0)},
      {"grayscaleWeighted(1, 0): red", [](BitmapImage& p) { return p.grayscaleWeighted(1, 0); }, colourSource,
       greys(10, 10, 128, 255, 100, 255, 0, 0)},
      {"grayscaleWeighted(0, 0): blue", [](BitmapImage& p) { return p.grayscaleWeighted(0, 0); }, colourSource,
       greys(31, 30, 128, 255, 100, 0, 255, 0)},
      // Grey 510 is not clamped: its bits spill over and the low 24 are written.
      {"grayscaleWeighted(2, 0)", [](BitmapImage& p) { return p.grayscaleWeighted(2, 0); },
       {{B, B}, {B, rgb(255, 0, 0)}}, {{_, _}, {_, 0xFFFFFE}}},
      {"grayscaleWeighted(NaN, 0)", [](BitmapImage& p) { return p.grayscaleWeighted(std::numeric_limits<double>::quiet_NaN(), 0); },
       {{B, B}, {B, rgb(255, 0, 0)}}, {{_, _}, {_, black}}},
      {"invertColors", [](BitmapImage& p) { return p.invertColors(); }, colourSource,
       {{_, _, _, _, _},
        {_, rgb(245, 235, 224), rgb(245, 55, 225), grey(127), black},
        {_, grey(155), rgb(0, 255, 255), rgb(255, 255, 0), white}}},
  });
}

TEST(TransformFilters, Smoothing) {
  const int c = rgb(200, 100, 50);
  const int half = rgb(100, 50, 25);
  // Each result is the midpoint of the neighbours above and below, or left and right, with the
  // outside counted as 0. That is why the last row or column of one colour becomes half. In the
  // third case (1, 2) lies between white and the outside, giving grey 127.
  runGridCases({
      {"vertical, one colour", [](BitmapImage& p) { return p.smoothVertical(); }, filled(5, 4, c),
       {{_, _, _, _, _}, {_, c, c, c, c}, {_, c, c, c, c}, {_, half, half, half, half}}},
      {"horizontal, one colour", [](BitmapImage& p) { return p.smoothHorizontal(); }, filled(5, 4, c),
       {{_, _, _, _, _}, {_, c, c, c, half}, {_, c, c, c, half}, {_, c, c, c, half}}},
      // The pixel's own colour takes no part.
      {"vertical, between two", [](BitmapImage& p) { return p.smoothVertical(); },
       {{B, rgb(10, 20, 30), B}, {B, white, B}, {B, rgb(11, 21, 31), B}},
       {{_, _, _}, {_, rgb(10, 20, 30), B}, {_, grey(127), B}}},
  });
}

TEST(TransformFilters, Edges) {
  Grid whiteAt21 = filled(5, 4, black);
  // Row 1, column 2: the white pixel is at (2, 1).
  whiteAt21[1][2] = white;
  // For crossEdges the last row and column stay blank. For gradientEdges on white, the neighbours
  // outside count as black, so the last row and column come out black.
  runGridCases({
      {"crossEdges, one colour", [](BitmapImage& p) { return p.crossEdges(); }, filled(5, 4, grey(90)),
       {{_, _, _, _, _}, {_, W, W, W, _}, {_, W, W, W, _}, {_, _, _, _, _}}},
      // A fall along either diagonal keeps the pixel blank.
      {"crossEdges, one white pixel", [](BitmapImage& p) { return p.crossEdges(); }, whiteAt21,
       {{_, _, _, _, _}, {_, _, _, W, _}, {_, W, W, W, _}, {_, _, _, _, _}}},
      {"gradientEdges, black", [](BitmapImage& p) { return p.gradientEdges(); }, filled(5, 4, black),
       {{_, _, _, _, _}, {_, W, W, W, W}, {_, W, W, W, W}, {_, W, W, W, W}}},
      // The outside reads as black, so the last column and row are edges.
      {"gradientEdges, white", [](BitmapImage& p) { return p.gradientEdges(); }, filled(5, 4, white),
       {{_, _, _, _, _}, {_, W, W, W, B}, {_, W, W, W, B}, {_, B, B, B, B}}},
  });
}

TEST(TransformFilters, Spreading) {
  // spreadWhite turns the 3 x 3 ring around (2, 2) white while (2, 2) itself comes out black.
  // spreadBlack gives the same border pattern on grey 1 as gradientEdges gives on white.
  runGridCases({
      {"spreadWhite", [](BitmapImage& p) { return p.spreadWhite(); }, blackWithWhiteAt22(),
       {{_, _, _, _, _}, {_, W, W, W, B}, {_, W, B, W, B}, {_, W, W, W, B}, {_, B, B, B, B}}},
      {"spreadBlack, no pure black", [](BitmapImage& p) { return p.spreadBlack(); }, filled(5, 4, grey(1)),
       {{_, _, _, _, _}, {_, W, W, W, B}, {_, W, W, W, B}, {_, B, B, B, B}}},
      // The ring of the first step turns black, its centre white.
      {"spreadWhiteThenBlack", [](BitmapImage& p) { return p.spreadWhiteThenBlack(); }, blackWithWhiteAt22(),
       {{_, _, _, _, _}, {_, B, B, B, B}, {_, B, W, B, B}, {_, B, B, B, B}, {_, B, B, B, B}}},
      {"spreadBlackThenWhite", [](BitmapImage& p) { return p.spreadBlackThenWhite(); }, filled(5, 4, white),
       {{_, _, _, _, _}, {_, W, W, W, W}, {_, W, W, W, W}, {_, W, W, W, W}}},
  });
}

TEST(TransformFilters, ChainedSpreadsKeepTheOriginalFormat) {
  BitmapImage picture;
  loadGrid(picture, blackWithWhiteAt22());
  // The chained call returns the bytes of its last step.
  Bytes bytes = picture.spreadWhiteThenBlack();
  ASSERT_FALSE(bytes.empty());
  BitmapImage decoded;
  ASSERT_TRUE(decoded.loadFromBytes(bytes));
  // The raw format of the bytes is pngFormat, and the pixels they hold match what the picture
  // holds after the chain.
  EXPECT_EQ(decoded.getRawFormat(), fixtures::pngFormat);
  EXPECT_EQ(readGrid(decoded), readGrid(picture));

  // Without a picture the first step gives nothing and so does the second.
  BitmapImage empty;
  EXPECT_TRUE(empty.spreadBlackThenWhite().empty());
  // The failed first step makes no picture, so the handle stays null.
  EXPECT_EQ(empty.getHandle(), nullptr);
}
