// The protocol every transform that computes a new picture follows: a result
// object with a blank of its own, loops that read this picture and write the
// result, then the hand-over of the result picture and its re-encoding in the
// raw format this picture had before.
//
// The loops see the pictures only through two small views. `in.at(x, y)` is
// the packed colour 0x00BBGGRR of the source pixel (alpha dropped; 0, black,
// outside the picture); `out.put(x, y, colour)` stores the colour's low 24 bits
// fully opaque (nothing happens outside the picture). Behind the views the
// pixels are either read and written one platform call at a time or taken
// from one locked copy of the bits and written back in one piece; both give
// the same picture, and the copy is the default because one call per pixel is
// slow on large pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "picture/bitmap_image.h"

enum class PixelAccess { PerCall, LockedCopy };

// Process-wide; a test switches it to compare the two.
void setPixelAccess(PixelAccess access);
PixelAccess pixelAccess();

// The number of entries of a copy of width x height pixels, counted in 64
// bits; 0 when the picture is empty or the copy cannot be sized in this
// process (the count overflows its address space or exceeds the limit below).
std::size_t pixelBufferSize(int width, int height);
// The most pixels a locked copy holds; a larger picture goes one call per
// pixel. Returns the limit it replaces (tests lower it).
std::uint64_t setPixelBufferLimit(std::uint64_t pixels);

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The blank of most transforms: the picture's own size.
struct SameSize {
  PictureSize operator()(int width, int height) const { return {width, height}; }
};

// Visits x = 1 .. lastX (outer) and y = 1 .. lastY (inner): column 0 and row 0
// are never visited and stay blank.
template <class Rule>
void forEachInner(int lastX, int lastY, Rule&& rule) {
  for (int x = 1; x <= lastX; ++x)
    for (int y = 1; y <= lastY; ++y) rule(x, y);
}

// Loops that write rule(in, x, y) on every pixel but those of column 0 and row 0.
template <class Rule>
auto writeEachInner(Rule rule) {
  return [rule](const auto& in, auto& out) {
    forEachInner(in.width() - 1, in.height() - 1, [&](int x, int y) { out.put(x, y, rule(in, x, y)); });
  };
}

// The same for a pixel that depends on the colour at its own place alone.
template <class Rule>
auto mapEachInner(Rule rule) {
  return writeEachInner([rule](const auto& in, int x, int y) { return rule(in.at(x, y)); });
}

// One call per pixel.
class PixelsByCall {
 public:
  PixelsByCall(BitmapImage& picture) : picture_(picture), width_(picture.getWidth()), height_(picture.getHeight()) {}
  int width() const { return width_; }
  int height() const { return height_; }
  int at(int x, int y) const { return picture_.getPixel(x, y); }
  void put(int x, int y, int colour) { picture_.setPixel(x, y, colour); }

 private:
  BitmapImage& picture_;
  int width_;
  int height_;
};

// One copy of the whole picture as packed colours (row by row), read once
// and, for a result, written back once by commit(). A picture whose copy
// cannot be sized or had (a damaged header may claim any size) is read and
// written one call per pixel instead.
class PixelsInMemory {
 public:
  enum Use { ForReading, ForWriting };
  PixelsInMemory(BitmapImage& picture, Use use);
  int width() const { return width_; }
  int height() const { return height_; }
  int at(int x, int y) const {
    if (byCall_) return picture_.getPixel(x, y);
    if (!inside(x, y)) return 0;
    return static_cast<int>(pixels_[index(x, y)] & 0xFFFFFFu);
  }
  void put(int x, int y, int colour) {
    if (byCall_) picture_.setPixel(x, y, colour);
    else if (inside(x, y)) pixels_[index(x, y)] = 0xFF000000u | (static_cast<std::uint32_t>(colour) & 0xFFFFFFu);
  }
  // Stores the written pixels in the picture (a result only).
  void commit();

 private:
  bool inside(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(height_);
  }
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  BitmapImage& picture_;
  int width_;
  int height_;
  bool byCall_ = false;
  // Packed colours with the alpha byte on top: 0 where nothing was written.
  std::vector<std::uint32_t> pixels_;
};

// Hands body a read-only view of the picture's pixels.
template <class Body>
void readPixels(BitmapImage& picture, Body body) {
  if (pixelAccess() == PixelAccess::PerCall) {
    const PixelsByCall in(picture);
    body(in);
  } else {
    const PixelsInMemory in(picture, PixelsInMemory::ForReading);
    body(in);
  }
}

template <class BlankSize, class Draw>
Bytes BitmapImage::transformByDrawing(BlankSize blankSize, Draw draw) {
  BitmapImage result;
  int width = getWidth();
  int height = getHeight();
  std::string rawFormat = getRawFormat();
  PictureSize blank = blankSize(width, height);
  result.createBlank(blank.width, blank.height);
  draw(result);
  return takePictureOf(result, rawFormat);
}

template <class BlankSize, class Loops>
Bytes BitmapImage::transformPixels(BlankSize blankSize, Loops loops) {
  return transformByDrawing(blankSize, [&](BitmapImage& result) {
    if (pixelAccess() == PixelAccess::PerCall) {
      PixelsByCall in(*this);
      PixelsByCall out(result);
      loops(std::as_const(in), out);
    } else {
      const PixelsInMemory in(*this, PixelsInMemory::ForReading);
      PixelsInMemory out(result, PixelsInMemory::ForWriting);
      loops(in, out);
      out.commit();
    }
  });
}
