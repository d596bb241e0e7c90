// Shifts, mirrors and the free rotation with its own bilinear sampling, all
// pixel by pixel.
#include <cmath>
#include <cstdint>

#include "picture/bitmap_image.h"
#include "picture/pixel_rules.h"
#include "picture/pixel_transform.h"

namespace {

using pixel_rules::white;

// Distances may be anything an int holds: places are worked out in 64 bits
// and a place beyond the picture is simply not written.
template <class Pixels>
void putAt(Pixels& out, std::int64_t x, std::int64_t y, int colour) {
  if (x < 0 || y < 0 || x >= out.width() || y >= out.height()) return;
  out.put(static_cast<int>(x), static_cast<int>(y), colour);
}

// Moves every visited pixel n places along one axis (back: left or up) and
// whitens the place as far on the other side.
template <class Pixels, class Out>
void shiftPixels(const Pixels& in, Out& out, std::int64_t n, bool backwards, bool horizontal) {
  const std::int64_t limit = horizontal ? in.width() : in.height();
  forEachInner(in.width() - 1, in.height() - 1, [&](int x, int y) {
    int c = in.at(x, y);
    std::int64_t p = horizontal ? x : y;
    auto put = [&](std::int64_t place, int colour) {
      if (horizontal)
        putAt(out, place, y, colour);
      else
        putAt(out, x, place, colour);
    };
    // Within a step the colour comes first and white second.
    if (backwards) {
      if (p >= n) {
        put(p - n, c);
        put(p + n, white);
      }
    } else if (p + n <= limit) {
      put(p + n, c);
      put(n - p, white);
    }
  });
}

// The side without its last line when the side is odd.
int evenPart(int side) { return std::fabs(std::fmod(side, 2.0)) > 1e-7 ? side - 1 : side; }

}  // namespace

Bytes BitmapImage::shiftHorizontal(int distance, int direction) {
  return transformPixels(SameSize{}, [=](const auto& in, auto& out) {
    shiftPixels(in, out, distance, direction == 1, true);
  });
}

Bytes BitmapImage::shiftVertical(int distance, int direction) {
  return transformPixels(SameSize{}, [=](const auto& in, auto& out) {
    shiftPixels(in, out, distance, direction == 1, false);
  });
}

Bytes BitmapImage::mirrorHorizontal() {
  auto blank = [](int width, int height) { return PictureSize{evenPart(width), height}; };
  return transformPixels(blank, [](const auto& in, auto& out) {
    int mirrorWidth = evenPart(in.width());
    forEachInner(mirrorWidth / 2, in.height() - 1, [&](int x, int y) {
      int pair[2] = {in.at(x, y), in.at(mirrorWidth - x, y)};
      out.put(x, y, pair[1]);
      out.put(mirrorWidth - x, y, pair[0]);
    });
  });
}

Bytes BitmapImage::rotateByAngle(int angle, int* newWidth, int* newHeight) {
  pixel_rules::Rotation turn = pixel_rules::rotationFor(angle, getWidth(), getHeight());
  if (newWidth) *newWidth = turn.newWidth;
  if (newHeight) *newHeight = turn.newHeight;
  if (angle == 0) return heldEncodedBytes();
  auto blank = [&turn](int, int) { return PictureSize{turn.newWidth, turn.newHeight}; };
  return transformPixels(blank, [&turn](const auto& in, auto& out) {
    const double lastX = in.width() - 1;
    const double lastY = in.height() - 1;
    constexpr double tolerance = 1e-7;
    for (int y = 0; y < turn.newHeight; ++y) {
      for (int x = 0; x < turn.newWidth; ++x) {
        float sx = turn.sourceX(x, y);
        float sy = turn.sourceY(x, y);
        float ix = std::floor(sx);
        float iy = std::floor(sy);
        float fx = sx - ix;
        float fy = sy - iy;
        // Only where the right and lower neighbours lie inside the picture.
        if (sx >= -tolerance && sx - lastX < -tolerance && sy >= -tolerance && sy - lastY < -tolerance) {
          int left = static_cast<int>(ix);
          int top = static_cast<int>(iy);
          out.put(x, y,
                  pixel_rules::bilinearColour(in.at(left, top), in.at(left + 1, top), in.at(left, top + 1),
                                              in.at(left + 1, top + 1), fx, fy));
        }
      }
    }
  });
}

Bytes BitmapImage::mirrorVertical() {
  auto blank = [](int width, int height) { return PictureSize{width, evenPart(height)}; };
  return transformPixels(blank, [](const auto& in, auto& out) {
    int mirrorHeight = evenPart(in.height());
    forEachInner(in.width() - 1, mirrorHeight / 2, [&](int x, int y) {
      int pair[2] = {in.at(x, y), in.at(x, mirrorHeight - y)};
      out.put(x, y, pair[1]);
      out.put(x, mirrorHeight - y, pair[0]);
    });
  });
}
