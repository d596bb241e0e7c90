// A picture for GDI+ to draw: decoded by GDI+ from bytes, with its frames
// when it is animated, or pixels that our own decoders read.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include "platform/bytes.h"
#include "platform/picture_codecs.h"


class GdiplusPicture {
 public:
  explicit GdiplusPicture(const Bytes& bytes);  // empty() when it does not decode
  // One frame of these pixels, taken over rather than copied: GDI+ draws
  // from them for the picture's whole life. empty() for empty pixels.
  explicit GdiplusPicture(Pixels pixels);
  ~GdiplusPicture();
  GdiplusPicture(const GdiplusPicture&) = delete;
  GdiplusPicture& operator=(const GdiplusPicture&) = delete;

  bool empty() const { return image_ == nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  int frameCount() const { return static_cast<int>(delaysMs_.size()); }
  int frameDelayMs(int frame) const;  // 0-based frame
  void selectFrame(int frame);
  // Draws the selected frame scaled into the rectangle.
  void draw(HDC dc, int x, int y, int width, int height) const;
  Gdiplus::GpImage* image() const { return image_; }

 private:
  IStream* stream_ = nullptr;  // GDI+ reads from it for the image's whole life
  std::vector<std::uint32_t> pixels_;  // or from these
  Gdiplus::GpImage* image_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<int> delaysMs_;
};
