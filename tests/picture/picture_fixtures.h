// Pictures and files that the picture tests build for themselves.
#pragma once

#include <string>

#include "picture/bitmap_image.h"
#include "platform/bytes.h"

namespace fixtures {

inline const std::string zeroFormat = "{00000000-0000-0000-0000-000000000000}";
inline const std::string memoryBmpFormat = "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string bmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string jpegFormat = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string pngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// The colour of pixel (x, y) of the pattern picture: every pixel differs.
inline int patternColour(int x, int y) { return (x * 40 + 10) | ((y * 50 + 20) << 8) | ((x * 7 + y * 30) << 16); }

// A width x height picture of the pattern, in memory.
inline void drawPattern(BitmapImage& image, int width, int height) {
  image.createBlank(width, height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) image.setPixel(x, y, patternColour(x, y));
}

inline Bytes encodedPattern(int width, int height, const std::string& format) {
  BitmapImage image;
  drawPattern(image, width, height);
  return image.saveToBytes(format);
}

}  // namespace fixtures
