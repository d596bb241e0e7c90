// Decoding picture-file bytes into 32-bit pixels: PNG through libpng, JPEG
// through libjpeg and BMP by our own reader. Nothing here needs Windows: the
// bytes come from files and devices, so these run (and are fuzzed) natively.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bytes.h"

// Top-down rows of 0xAARRGGBB values, alpha not premultiplied.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  bool empty() const { return width <= 0 || height <= 0; }
};

// PNG, JPEG or BMP at natural size; empty when the bytes are none of them or broken.
Pixels decodePicture(const Bytes& bytes);

// Each format by itself, whatever the bytes begin with; empty when broken.
Pixels decodePng(const Bytes& bytes);
Pixels decodeJpeg(const Bytes& bytes);
Pixels decodeBmp(const Bytes& bytes);
