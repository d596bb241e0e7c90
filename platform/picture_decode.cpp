#include "platform/picture_decode.h"

BitmapOwner makeAlphaBitmap(const Pixels& pixels) {
  if (pixels.empty()) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pixels.width;
  bi.bmiHeader.biHeight = -pixels.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return {};
  auto* dst = static_cast<std::uint32_t*>(bits);
  for (size_t i = 0; i < pixels.argb.size(); ++i) {
    std::uint32_t p = pixels.argb[i], a = p >> 24;
    std::uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
    dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  GdiFlush();
  return BitmapOwner(bitmap);
}

void drawAlphaBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  if (!bitmap) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  MemoryDc memory(dc);
  SelectScope select(memory.get(), bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (width <= 0 || height <= 0) width = info.bmWidth, height = info.bmHeight;
  SetStretchBltMode(dc, HALFTONE);
  AlphaBlend(dc, x, y, width, height, memory.get(), 0, 0, info.bmWidth, info.bmHeight, blend);
}
