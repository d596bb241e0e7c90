// Shifts, mirrors and the free rotation on small pictures.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "picture/bitmap_image.h"
#include "transforms_support.h"

using namespace transforms_test;

namespace {

constexpr int _ = blank;

// Red steps 20 per column and green 30 per row, so neighbouring lines differ clearly; (3, 1) is
// rgb(65, 37, 99).
int sourceColour(int x, int y) { return rgb(20 * x + 5, 30 * y + 7, 99); }

Grid sourcePicture(int width, int height) { return gridOf(width, height, sourceColour); }

// What a place of the result holds: a source line, white, or nothing.
constexpr int whiteLine = -10;
constexpr int blankLine = -11;
// Negative markers cannot clash with a source line index, which is 0 or more; W and T keep the
// expected tables one short name per place.
constexpr int W = whiteLine;
constexpr int T = blankLine;

// With columns set, line is a source column read at row y; otherwise a source row read at column
// x. Either marker overrides both.
int lineColour(int line, int x, int y, bool columns) {
  if (line == whiteLine) return white;
  if (line == blankLine) return blank;
  return columns ? sourceColour(line, y) : sourceColour(x, line);
}

// Rows 1 .. height - 1 hold the given source columns; row 0 stays blank.
Grid byColumns(const std::vector<int>& columns, int height) {
  // Row 0 is blank and as wide as the list; each later row y takes, at every x, source column
  // columns[x] at that same y, giving height rows in all.
  Grid g{std::vector<int>(columns.size(), blank)};
  for (int y = 1; y < height; ++y) {
    std::vector<int> row;
    for (size_t x = 0; x < columns.size(); ++x) row.push_back(lineColour(columns[x], static_cast<int>(x), y, true));
    g.push_back(row);
  }
  return g;
}

// Columns 1 .. width - 1 hold the given source rows; column 0 stays blank.
Grid byRows(const std::vector<int>& rows, int width) {
  Grid g;
  for (size_t y = 0; y < rows.size(); ++y) {
    // Each row starts with a blank column 0; places 1 .. width - 1 take source row rows[y] at
    // their own x.
    std::vector<int> row{blank};
    for (int x = 1; x < width; ++x) row.push_back(lineColour(rows[y], x, static_cast<int>(y), false));
    g.push_back(row);
  }
  return g;
}

}  // namespace

// Row 0 of every result stays blank. In the left cases result column x holds source column x + n;
// in the right cases it holds source column x - n, and source column 0 is never copied, hence the
// T at place 3 in "3 right". Direction 7 shows that any value but 1 shifts right.
TEST(TransformShifts, HorizontalDistances) {
  const Grid wide = sourcePicture(10, 3);
  // One closure per case, holding n and direction by value so each case keeps its own distance.
  auto shift = [](int n, int direction) {
    return [=](BitmapImage& p) { return p.shiftHorizontal(n, direction); };
  };
  // Distances of the full width, INT_MAX, INT_MIN and INT_MIN + 5 leave every place blank, with no
  // white either.
  runGridCases({
      {"3 left", shift(3, 1), wide, byColumns({3, 4, 5, 6, 7, 8, 9, W, W, W}, 3)},
      // The whitened places of the first pixels are written over later.
      {"4 left", shift(4, 1), wide, byColumns({4, 5, 6, 7, 8, 9, T, T, W, W}, 3)},
      {"3 right", shift(3, 0), wide, byColumns({W, W, W, T, 1, 2, 3, 4, 5, 6}, 3)},
      {"3 right, any direction but 1", shift(3, 7), wide, byColumns({W, W, W, T, 1, 2, 3, 4, 5, 6}, 3)},
      {"0 left", shift(0, 1), wide, byColumns({T, W, W, W, W, W, W, W, W, W}, 3)},
      {"0 right", shift(0, 0), wide, byColumns({T, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3)},
      {"-2 left", shift(-2, 1), wide, byColumns({W, W, W, W, W, W, W, W, 6, 7}, 3)},
      {"width left", shift(10, 1), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"width right", shift(10, 0), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MAX left", shift(INT_MAX, 1), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MAX right", shift(INT_MAX, 0), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MIN left", shift(INT_MIN, 1), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MIN right", shift(INT_MIN, 0), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MIN + 5 right", shift(INT_MIN + 5, 0), wide, byColumns({T, T, T, T, T, T, T, T, T, T}, 3)},
  });
}

// The horizontal cases on their side: column 0 stays blank, and up moves rows toward row 0 as left
// moves columns toward column 0.
TEST(TransformShifts, VerticalDistances) {
  const Grid tall = sourcePicture(3, 10);
  auto shift = [](int n, int direction) {
    return [=](BitmapImage& p) { return p.shiftVertical(n, direction); };
  };
  runGridCases({
      {"3 up", shift(3, 1), tall, byRows({3, 4, 5, 6, 7, 8, 9, W, W, W}, 3)},
      {"4 up", shift(4, 1), tall, byRows({4, 5, 6, 7, 8, 9, T, T, W, W}, 3)},
      {"3 down", shift(3, 0), tall, byRows({W, W, W, T, 1, 2, 3, 4, 5, 6}, 3)},
      {"height down", shift(10, 0), tall, byRows({T, T, T, T, T, T, T, T, T, T}, 3)},
      {"INT_MIN up", shift(INT_MIN, 1), tall, byRows({T, T, T, T, T, T, T, T, T, T}, 3)},
  });
}

TEST(TransformShifts, Mirrors) {
  runGridCases({
      // An odd width loses its last column.
      {"horizontal, width 5", [](BitmapImage& p) { return p.mirrorHorizontal(); }, sourcePicture(5, 3),
       byColumns({T, 3, 2, 1}, 3)},
      {"horizontal, width 4", [](BitmapImage& p) { return p.mirrorHorizontal(); }, sourcePicture(4, 3),
       byColumns({T, 3, 2, 1}, 3)},
      {"horizontal, width 6", [](BitmapImage& p) { return p.mirrorHorizontal(); }, sourcePicture(6, 2),
       byColumns({T, 5, 4, 3, 2, 1}, 2)},
      {"vertical, height 5", [](BitmapImage& p) { return p.mirrorVertical(); }, sourcePicture(3, 5),
       byRows({T, 3, 2, 1}, 3)},
      {"vertical, height 4", [](BitmapImage& p) { return p.mirrorVertical(); }, sourcePicture(3, 4),
       byRows({T, 3, 2, 1}, 3)},
  });
}

// As an odd width loses its last line, a width or height of 1 keeps none: no bytes, and the handle
// is null.
TEST(TransformShifts, MirrorOfASingleLineLeavesNoPicture) {
  BitmapImage narrow;
  loadGrid(narrow, sourcePicture(1, 4));
  EXPECT_TRUE(narrow.mirrorHorizontal().empty());
  EXPECT_EQ(narrow.getHandle(), nullptr);
  BitmapImage flat;
  loadGrid(flat, sourcePicture(4, 1));
  EXPECT_TRUE(flat.mirrorVertical().empty());
  EXPECT_EQ(flat.getHandle(), nullptr);
}

// The expected sizes match the 99 x 49 span between the first and last pixel centres, turned and
// truncated: at 30 degrees 99 cos 30 + 49 sin 30 = 85.7 + 24.5 = 110.2 gives 110, and 99 sin 30 +
// 49 cos 30 = 91.9 gives 91. 360 and -90 come out as 0 and 90.
TEST(TransformShifts, RotateByAngleSizes) {
  struct Case {
    int angle, width, height;
  } cases[] = {{90, 49, 99}, {30, 110, 91}, {45, 104, 104}, {1, 99, 50}, {360, 99, 49}, {-90, 49, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    BitmapImage picture;
    loadGrid(picture, filled(100, 50, grey(200)));
    // Starting at -1 shows that the call writes both outputs.
    int width = -1, height = -1;
    EXPECT_FALSE(picture.rotateByAngle(c.angle, &width, &height).empty());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(picture.getWidth(), c.width);
    EXPECT_EQ(picture.getHeight(), c.height);
  }
}

TEST(TransformShifts, RotateByAngleTurnsClockwise) {
  // Top half red, bottom half blue; a quarter turn clockwise puts the top on the right.
  Grid halves = filled(100, 50, rgb(0, 0, 250));
  for (int y = 0; y < 25; ++y) halves[static_cast<size_t>(y)] = std::vector<int>(100, rgb(250, 0, 0));
  BitmapImage picture;
  loadGrid(picture, halves);
  picture.rotateByAngle(90);
  ASSERT_EQ(picture.getWidth(), 49);
  Grid result = readGrid(picture);
  // At row 50 of the 49-wide result, x = 40 lies right of the middle column and x = 8 left of it.
  EXPECT_EQ(result[50][40], rgb(250, 0, 0));
  EXPECT_EQ(result[50][8], rgb(0, 0, 250));
  // Every pixel lies between four source pixels: no place is left blank.
  for (const auto& row : result)
    for (int c : row) EXPECT_NE(c, blank);
}

TEST(TransformShifts, RotateByAngleZeroKeepsThePicture) {
  BitmapImage picture;
  loadGrid(picture, sourcePicture(100, 50));
  int width = 0, height = 0;
  // A picture loaded from bytes keeps no bytes of its own.
  EXPECT_TRUE(picture.rotateByAngle(0, &width, &height).empty());
  // The reported size is the 99 x 49 span, while the picture keeps its 100 x 50 pixels, its
  // colours and its PNG format.
  EXPECT_EQ(width, 99);
  EXPECT_EQ(height, 49);
  EXPECT_EQ(readGrid(picture), sourcePicture(100, 50));
  EXPECT_EQ(picture.getRawFormat(), fixtures::pngFormat);
}

TEST(TransformShifts, RotateByAngleOfALineLeavesNoPicture) {
  BitmapImage line;
  loadGrid(line, sourcePicture(5, 1));
  int width = -1, height = -1;
  // A single row spans 0 in height, so a quarter turn is 0 wide: the picture is dropped and width
  // reports 0.
  EXPECT_TRUE(line.rotateByAngle(90, &width, &height).empty());
  EXPECT_EQ(width, 0);
  EXPECT_EQ(line.getHandle(), nullptr);
}

// Mirroring an even width keeps all six columns and returns bytes; the shift after it returns none
// and empties heldEncodedBytes.
TEST(TransformShifts, SecondTransformHasNoEncoder) {
  BitmapImage picture;
  loadGrid(picture, sourcePicture(6, 3));
  EXPECT_FALSE(picture.mirrorHorizontal().empty());
  EXPECT_TRUE(picture.shiftHorizontal(0).empty());
  EXPECT_TRUE(picture.heldEncodedBytes().empty());
  EXPECT_EQ(picture.getWidth(), 6);
}
