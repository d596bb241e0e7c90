// The magnifier's grid: the marks around the centre cell, filled a square at
// a time, cover exactly the pixels that setting them one by one covers.
#include "app/magnifier.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi_owner.h"

namespace {

// A bitmap of the given depth in a memory DC, its pixels read back as bytes.
class Canvas {
 public:
  Canvas(int width, int height, int bits) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, width, -height, 1, static_cast<WORD>(bits), BI_RGB};
    void* pixels = nullptr;
    bitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0));
    pixels_ = static_cast<const std::uint8_t*>(pixels);
    size_ = static_cast<size_t>((width * bits + 31) / 32 * 4) * height;
    SelectObject(dc_.get(), bitmap_.get());
  }
  HDC dc() const { return dc_.get(); }
  std::vector<std::uint8_t> bytes() const {
    GdiFlush();
    return std::vector<std::uint8_t>(pixels_, pixels_ + size_);
  }

 private:
  BitmapOwner bitmap_;  // declared first, so that the DC goes before it
  MemoryDcOwner dc_;
  const std::uint8_t* pixels_ = nullptr;
  size_t size_ = 0;
};

// Fault guarded: a mark square off by a pixel (a line covered, a row of the
// cell left out) or in another colour than the one set pixel by pixel.
TEST(MagnifierGrid, FilledMarksCoverThePixelsThatSettingThemOneByOneDid) {
  constexpr int kWidth = 240, kHeight = 220;
  struct Background {
    const char* name;
    COLORREF (*at)(int x, int y);
  } backgrounds[] = {
      {"white", [](int, int) { return RGB(255, 255, 255); }},
      {"black", [](int, int) { return RGB(0, 0, 0); }},
      {"pattern", [](int x, int y) { return RGB((x * 7) & 255, (y * 5) & 255, (x ^ y) & 255); }},
  };
  for (int bits : {32, 24, 16}) {
    for (const Background& background : backgrounds) {
      for (int left : {0, 13}) {
        Canvas filled(kWidth, kHeight, bits), pixelByPixel(kWidth, kHeight, bits);
        for (const Canvas* canvas : {&filled, &pixelByPixel})
          for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) SetPixelV(canvas->dc(), x, y, background.at(x, y));
        drawMagnifierGrid(left, filled.dc());
        drawMagnifierGridPixelByPixel(left, pixelByPixel.dc());
        EXPECT_TRUE(filled.bytes() == pixelByPixel.bytes())
            << bits << " bits, " << background.name << ", left " << left;
        // And the marks are there: orange just inside the cell above the centre.
        if (bits == 32) {
          EXPECT_EQ(GetPixel(filled.dc(), left + 101, 91), kMagnifierMarkColour);
          EXPECT_EQ(GetPixel(filled.dc(), left + 109, 99), kMagnifierMarkColour);
        }
      }
    }
  }
}

}  // namespace
