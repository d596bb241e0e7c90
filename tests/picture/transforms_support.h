// Small pictures for the transform tests, written and read as grids of packed
// colours (rows top to bottom), with `blank` for a pixel whose ARGB is 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "picture/bitmap_image.h"
#include "picture_fixtures.h"

namespace transforms_test {

using Grid = std::vector<std::vector<int>>;

constexpr int blank = -1;     // ARGB 0: never written
constexpr int seeThrough = -2;  // some alpha other than 0 and 255
constexpr int white = 0xFFFFFF;
constexpr int black = 0;

constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int grey(int v) { return rgb(v, v, v); }

inline Grid filled(int width, int height, int colour) {
  return Grid(static_cast<size_t>(height), std::vector<int>(static_cast<size_t>(width), colour));
}

// A picture whose every pixel is colourAt(x, y).
inline Grid gridOf(int width, int height, int (*colourAt)(int x, int y)) {
  Grid g;
  for (int y = 0; y < height; ++y) {
    std::vector<int> row;
    for (int x = 0; x < width; ++x) row.push_back(colourAt(x, y));
    g.push_back(row);
  }
  return g;
}

// A picture of the grid's colours, opaque, decoded from PNG bytes so that it
// has an encoder for its raw format (as a picture opened from a file has).
inline void loadGrid(BitmapImage& picture, const Grid& rows) {
  BitmapImage canvas;
  int height = static_cast<int>(rows.size());
  int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
  ASSERT_TRUE(canvas.createBlank(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) canvas.setPixel(x, y, rows[static_cast<size_t>(y)][static_cast<size_t>(x)]);
  Bytes png = canvas.saveToBytes(fixtures::pngFormat);
  ASSERT_FALSE(png.empty());
  ASSERT_TRUE(picture.loadFromBytes(png));
}

inline Grid readGrid(BitmapImage& picture) {
  Grid rows;
  for (int y = 0; y < picture.getHeight(); ++y) {
    std::vector<int> row;
    for (int x = 0; x < picture.getWidth(); ++x) {
      int alpha = 0;
      int colour = picture.getPixel(x, y, &alpha);
      if (picture.getPixelArgb(x, y) == 0)
        row.push_back(blank);
      else
        row.push_back(alpha == 255 ? colour : seeThrough);
    }
    rows.push_back(row);
  }
  return rows;
}

// The pictures of the tests are small: print a grid as hexadecimal rows.
inline std::string describe(const Grid& rows) {
  std::string text;
  char cell[16];
  for (const auto& row : rows) {
    for (int c : row) {
      if (c == blank)
        snprintf(cell, sizeof cell, "  ----  ");
      else
        snprintf(cell, sizeof cell, " %06X ", static_cast<unsigned>(c) & 0xFFFFFFu);
      text += cell;
    }
    text += "\n";
  }
  return text;
}

// One transform applied to one small picture, with the picture it must leave.
struct GridCase {
  std::string name;
  std::function<Bytes(BitmapImage&)> run;
  Grid source;
  Grid expected;
};

// Runs each case on a picture decoded from PNG; the transform's bytes come
// back in the picture's former format and are what the object now holds.
inline void runGridCases(const std::vector<GridCase>& cases) {
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapImage picture;
    loadGrid(picture, c.source);
    Bytes bytes = c.run(picture);
    Grid result = readGrid(picture);
    EXPECT_EQ(result, c.expected) << describe(result);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, picture.heldEncodedBytes());
  }
}

}  // namespace transforms_test
