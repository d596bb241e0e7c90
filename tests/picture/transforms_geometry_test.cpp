// Crop, flips, quarter turns, resizing, the matrix turn and the blur through
// GDI+. Where GDI+ resamples, only sizes, orientation and inner pixels are
// checked: the values at the edges are the imaging library's own.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "picture/bitmap_image.h"
#include "transforms_support.h"

using namespace transforms_test;

namespace {

constexpr int _ = blank;
constexpr int red = rgb(250, 0, 0);
constexpr int blue = rgb(0, 0, 250);

// Red grows with x and green with y, so in the 100 x 50 pictures here (red and green both at most
// 203) every pixel has its own colour and names its source place; (3, 1) is rgb(11, 11, 99).
int sourceColour(int x, int y) { return rgb(2 * x + 5, 4 * y + 7, 99); }

Grid sourcePicture(int width, int height) { return gridOf(width, height, sourceColour); }

// Top half red, bottom half blue.
Grid halves(int width, int height) {
  Grid g = filled(width, height, blue);
  for (int y = 0; y < height / 2; ++y) g[static_cast<size_t>(y)] = std::vector<int>(static_cast<size_t>(width), red);
  return g;
}

// The packed layout keeps red in the low byte and blue from bit 16; c >= 0 rules out blank and
// seeThrough, and green is not looked at. The loose bounds accept the values GDI+ leaves after
// resampling.
bool looksRed(int c) { return c >= 0 && (c & 255) > 200 && (c >> 16) < 50; }
bool looksBlue(int c) { return c >= 0 && (c & 255) < 50 && (c >> 16) > 200; }

// Asks GDI+ for the handle's pixel format; if the call fails, the 0 it was set to comes back.
Gdiplus::PixelFormat pixelFormatOf(BitmapImage& picture) {
  Gdiplus::PixelFormat format = 0;
  Gdiplus::DllExports::GdipGetImagePixelFormat(picture.getHandle(), &format);
  return format;
}

}  // namespace

// Each case gives the source place, in a w x h source, of result pixel (x, y); the 3 x 2 and 100 x
// 50 pictures check that mapping on a tiny and a larger non-square picture, and swapsSides says
// whether width and height trade places.
TEST(TransformGeometry, QuarterTurnsAndFlip) {
  struct Case {
    std::string name;
    std::function<Bytes(BitmapImage&)> run;
    bool swapsSides;
    std::function<int(int x, int y, int w, int h)> from;  // the source pixel of result pixel (x, y)
  } cases[] = {
      {"flipHorizontal", [](BitmapImage& p) { return p.flipHorizontal(); }, false,
       [](int x, int y, int w, int) { return sourceColour(w - 1 - x, y); }},
      {"rotate180", [](BitmapImage& p) { return p.rotate180(); }, false,
       [](int x, int y, int w, int h) { return sourceColour(w - 1 - x, h - 1 - y); }},
      {"rotate270", [](BitmapImage& p) { return p.rotate270(); }, true,
       [](int x, int y, int w, int) { return sourceColour(w - 1 - y, x); }},
      {"rotate90", [](BitmapImage& p) { return p.rotate90(); }, true,
       [](int x, int y, int, int h) { return sourceColour(y, h - 1 - x); }},
  };
  for (const Case& c : cases) {
    for (auto [w, h] : {std::pair{3, 2}, std::pair{100, 50}}) {
      SCOPED_TRACE(c.name + " " + std::to_string(w) + " x " + std::to_string(h));
      BitmapImage picture;
      loadGrid(picture, sourcePicture(w, h));
      // Bytes come back because loadGrid decodes from PNG, which leaves the picture an encoder for
      // its format.
      EXPECT_FALSE(c.run(picture).empty());
      // Sizes are checked fatally first; inside the loop ASSERT_EQ stops at the first wrong pixel
      // rather than reporting thousands.
      ASSERT_EQ(picture.getWidth(), c.swapsSides ? h : w);
      ASSERT_EQ(picture.getHeight(), c.swapsSides ? w : h);
      Grid result = readGrid(picture);
      for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
          ASSERT_EQ(result[static_cast<size_t>(y)][static_cast<size_t>(x)], c.from(x, y, w, h)) << x << "," << y;
    }
  }
  // The examples of a 100 x 50 picture, spelt out.
  BitmapImage turned;
  loadGrid(turned, sourcePicture(100, 50));
  turned.rotate90();
  // Clockwise quarter turn: the result is 50 wide and 100 high, and its top-left pixel comes from
  // the source's bottom-left, from(0, 0) = sourceColour(0, h - 1).
  EXPECT_EQ(turned.getPixel(0, 0), sourceColour(0, 49));
  BitmapImage turnedBack;
  loadGrid(turnedBack, sourcePicture(100, 50));
  turnedBack.rotate270();
  // The counter-clockwise turn takes the top-left pixel from the source's top-right corner,
  // sourceColour(w - 1, 0).
  EXPECT_EQ(turnedBack.getPixel(0, 0), sourceColour(99, 0));
}

// The first turn returns encoded bytes; the second returns none and empties heldEncodedBytes, yet
// both turns are made: two quarter turns are a half turn, so result (0, 0) holds source (w - 1, h
// - 1) = (2, 1).
TEST(TransformGeometry, SecondTurnHasNoEncoder) {
  BitmapImage picture;
  loadGrid(picture, sourcePicture(3, 2));
  EXPECT_FALSE(picture.rotate90().empty());
  EXPECT_TRUE(picture.rotate90().empty());
  EXPECT_TRUE(picture.heldEncodedBytes().empty());
  EXPECT_EQ(picture.getPixel(0, 0), sourceColour(2, 1));  // turned twice all the same
}

// width 0 in a case means the crop is rejected: no bytes and a null handle. crop(10, 10) asks for
// 100 x 100 from (10, 10), reaching column 109 of a picture whose last is 99; 50 + INT_MAX does
// not fit in an int, and that case is expected to be rejected as well.
TEST(TransformGeometry, Crop) {
  struct Case {
    std::string name;
    std::function<Bytes(BitmapImage&)> run;
    int width, height;  // 0: no picture is left
    int left, top;
  } cases[] = {
      {"0, 0, 50, 40", [](BitmapImage& p) { return p.crop(0, 0, 50, 40); }, 50, 40, 0, 0},
      {"10, 20, 30, 40", [](BitmapImage& p) { return p.crop(10, 20, 30, 40); }, 30, 40, 10, 20},
      {"whole picture", [](BitmapImage& p) { return p.crop(); }, 100, 100, 0, 0},
      {"70, 0, 30, 100: up to the edge", [](BitmapImage& p) { return p.crop(70, 0, 30); }, 30, 100, 70, 0},
      // Width and height left out are the full size, not reduced by left and top.
      {"10, 10 reaches past the edge", [](BitmapImage& p) { return p.crop(10, 10); }, 0, 0, 0, 0},
      {"left of the picture", [](BitmapImage& p) { return p.crop(-1, 0, 10, 10); }, 0, 0, 0, 0},
      {"no width", [](BitmapImage& p) { return p.crop(0, 0, 0, 10); }, 0, 0, 0, 0},
      {"huge width", [](BitmapImage& p) { return p.crop(50, 0, INT_MAX, 10); }, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapImage picture;
    loadGrid(picture, sourcePicture(100, 100));
    // The format is read before the crop so it can be checked to survive it.
    Gdiplus::PixelFormat format = pixelFormatOf(picture);
    Bytes bytes = c.run(picture);
    if (c.width == 0) {
      EXPECT_TRUE(bytes.empty());
      EXPECT_EQ(picture.getHandle(), nullptr);
      continue;
    }
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(picture.getWidth(), c.width);
    EXPECT_EQ(picture.getHeight(), c.height);
    EXPECT_EQ(pixelFormatOf(picture), format);
    // The two corners pin offset and extent: for crop(10, 20, 30, 40), result (0, 0) is source
    // (10, 20) and result (29, 39) is source (39, 59).
    EXPECT_EQ(picture.getPixel(0, 0), sourceColour(c.left, c.top));
    EXPECT_EQ(picture.getPixel(c.width - 1, c.height - 1), sourceColour(c.left + c.width - 1, c.top + c.height - 1));
  }
}

// The red-blue edge at source x = 5 lands at x = 10 after doubling; the probes at x = 4 and x = 15
// stay clear of the columns GDI+ blends across it.
TEST(TransformGeometry, Resize) {
  // Left half red, right half blue, scaled up twice.
  Grid sides = filled(10, 4, blue);
  for (auto& row : sides)
    for (int x = 0; x < 5; ++x) row[static_cast<size_t>(x)] = red;
  BitmapImage picture;
  loadGrid(picture, sides);
  EXPECT_FALSE(picture.resize(20, 8).empty());
  ASSERT_EQ(picture.getWidth(), 20);
  ASSERT_EQ(picture.getHeight(), 8);
  EXPECT_TRUE(looksRed(picture.getPixel(4, 4)));
  EXPECT_TRUE(looksBlue(picture.getPixel(15, 4)));

  // A zero size is rejected by dropping the picture, leaving a null handle.
  BitmapImage nothing;
  loadGrid(nothing, sides);
  EXPECT_TRUE(nothing.resize(0, 0).empty());
  EXPECT_EQ(nothing.getHandle(), nullptr);

  // Without a picture the blank of the asked size is handed over.
  BitmapImage empty;
  // No bytes are returned, yet the object ends up holding a 4 x 3 picture whose pixel (1, 1) reads
  // as ARGB 0.
  EXPECT_TRUE(empty.resize(4, 3).empty());
  EXPECT_EQ(empty.getWidth(), 4);
  EXPECT_EQ(empty.getPixelArgb(1, 1), 0u);
}

// The frame keeps its 100 x 50 size while the content turns about its middle (50, 25), so half of
// the turned picture falls outside the frame.
TEST(TransformGeometry, RotateWithMatrixTurnsClockwiseAboutTheMiddle) {
  BitmapImage picture;
  loadGrid(picture, halves(100, 50));
  EXPECT_FALSE(picture.rotateWithMatrix(90).empty());
  ASSERT_EQ(picture.getWidth(), 100);
  ASSERT_EQ(picture.getHeight(), 50);
  // The turned picture is 50 wide about x = 50: the sides stay transparent black.
  EXPECT_EQ(picture.getPixelArgb(5, 25), 0u);
  EXPECT_EQ(picture.getPixelArgb(95, 25), 0u);
  // What was on top is now on the right.
  EXPECT_TRUE(looksRed(picture.getPixel(60, 25)));
  // The probes sit 10 pixels either side of x = 50, away from the blended seam where the halves
  // meet.
  EXPECT_TRUE(looksBlue(picture.getPixel(40, 25)));

  BitmapImage unturned;
  loadGrid(unturned, halves(100, 50));
  // Angle 0 leaves the halves in place: rows 10 and 40 lie 15 rows either side of the boundary at
  // row 25.
  unturned.rotateWithMatrix(0);
  EXPECT_TRUE(looksRed(unturned.getPixel(50, 10)));
  EXPECT_TRUE(looksBlue(unturned.getPixel(50, 40)));
}

// A fresh matrix is the identity, so prepending or appending the turn must give the same result:
// the centre (50, 25) stays put and (60, 25), 10 to its right, goes to (50, 35), 10 below, a
// clockwise turn in y-down coordinates.
TEST(TransformGeometry, RotateMatrixAboutCenter) {
  for (auto order : {Gdiplus::MatrixOrderPrepend, Gdiplus::MatrixOrderAppend}) {
    Gdiplus::GpMatrix* matrix = nullptr;
    ASSERT_EQ(Gdiplus::DllExports::GdipCreateMatrix(&matrix), Gdiplus::Ok);
    EXPECT_EQ(BitmapImage::rotateMatrixAboutCenter(matrix, 90, 50, 25, order), Gdiplus::Ok);
    Gdiplus::GpPointF points[2] = {{50, 25}, {60, 25}};
    // The points are transformed in place, so the matrix can be freed before they are checked.
    Gdiplus::DllExports::GdipTransformMatrixPoints(matrix, points, 2);
    Gdiplus::DllExports::GdipDeleteMatrix(matrix);
    EXPECT_NEAR(points[0].X, 50, 1e-3);
    EXPECT_NEAR(points[0].Y, 25, 1e-3);
    // Right of the middle turns to below it.
    EXPECT_NEAR(points[1].X, 50, 1e-3);
    EXPECT_NEAR(points[1].Y, 35, 1e-3);
  }
}

// Rows 8 and 40 lie far from the seam at row 25 and must keep their colour, while some pixel near
// the seam changes.
TEST(TransformGeometry, BlurKeepsTheSize) {
  BitmapImage picture;
  loadGrid(picture, halves(100, 50));
  EXPECT_FALSE(picture.blurByResampling(1).empty());
  EXPECT_EQ(picture.getWidth(), 100);
  EXPECT_EQ(picture.getHeight(), 50);
  EXPECT_TRUE(looksRed(picture.getPixel(50, 8)));
  EXPECT_TRUE(looksBlue(picture.getPixel(50, 40)));
  // The edge between the halves is softened.
  EXPECT_NE(readGrid(picture), halves(100, 50));
  // Drawn over in place: the picture keeps its own format.
  EXPECT_EQ(picture.getRawFormat(), fixtures::pngFormat);
}

// At each of these levels the pixels stay as they were, yet the call still encodes and returns the
// picture; level 1 in BlurKeepsTheSize does change it.
TEST(TransformGeometry, BlurLevelsThatDrawNothing) {
  for (int level : {0, -3, 26, 60, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(level);
    BitmapImage picture;
    loadGrid(picture, halves(100, 50));
    Bytes bytes = picture.blurByResampling(level);
    EXPECT_FALSE(bytes.empty());  // written anew from the unchanged picture
    EXPECT_EQ(readGrid(picture), halves(100, 50));
  }
}

// An 8-bit indexed picture is built by hand through the flat API; the blur must leave it pixel for
// pixel as it was.
TEST(TransformGeometry, BlurLeavesAnIndexedPictureAlone) {
  namespace flat = Gdiplus::DllExports;
  // 40 x 20 pixels of a two-colour palette: white on top, black below.
  BitmapImage picture;
  ASSERT_TRUE(picture.createBlank(40, 20, PixelFormat8bppIndexed));
  auto* bitmap = static_cast<Gdiplus::GpBitmap*>(picture.getHandle());
  // ColorPalette declares room for one entry; the extra ARGB makes room for the second, and
  // alignas keeps the byte buffer aligned for the cast to the struct.
  alignas(Gdiplus::ColorPalette) unsigned char paletteBytes[sizeof(Gdiplus::ColorPalette) + sizeof(Gdiplus::ARGB)] = {};
  auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(paletteBytes);
  palette->Count = 2;
  palette->Entries[0] = 0xFF000000;
  palette->Entries[1] = 0xFFFFFFFF;
  ASSERT_EQ(flat::GdipSetImagePalette(picture.getHandle(), palette), Gdiplus::Ok);
  Gdiplus::GpRect whole(0, 0, 40, 20);
  Gdiplus::BitmapData bits{};
  // Locking in the picture's own indexed format hands over raw palette indices, one byte per
  // pixel; rows are addressed by Stride because a row may be padded past 40 bytes. Index 1 (white)
  // fills rows 0-9 and index 0 (black) rows 10-19.
  ASSERT_EQ(flat::GdipBitmapLockBits(bitmap, &whole, Gdiplus::ImageLockModeWrite, PixelFormat8bppIndexed, &bits),
            Gdiplus::Ok);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) static_cast<unsigned char*>(bits.Scan0)[y * bits.Stride + x] = y < 10 ? 1 : 0;
  // Unlocking writes the indices back; the white read at (5, 5) shows that palette and indices
  // both took.
  flat::GdipBitmapUnlockBits(bitmap, &bits);
  ASSERT_EQ(picture.getPixel(5, 5), white);

  Grid before = readGrid(picture);
  picture.blurByResampling(2);
  EXPECT_EQ(readGrid(picture), before);
}
