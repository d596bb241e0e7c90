#include "app/magnifier.h"

#include <algorithm>

#include "platform/gdi_owner.h"

namespace {

constexpr int kHalf = kMagnifiedPixels / 2;  // pixels on each side of the centre
// CAPTUREBLT as well: a snapshot of a window's pixels takes in layered windows
// over it.
constexpr DWORD kCopyWithLayers = SRCCOPY | CAPTUREBLT;

}  // namespace

void magnifyAround(HDC target, HDC source, int width, int height, int x, int y, HDC scratch) {
  if (!target || !source || !scratch) return;
  // Compatible with the magnifier, whose canvas always has colour: a source
  // without a picture may hold a one-bit bitmap.
  BitmapOwner snapshot(CreateCompatibleBitmap(target, kMagnifiedPixels, kMagnifiedPixels));
  if (!snapshot) return;
  SelectScope select(scratch, snapshot.get());
  PatBlt(scratch, 0, 0, kMagnifiedPixels, kMagnifiedPixels, BLACKNESS);
  int left = x - kHalf, top = y - kHalf;
  int x0 = std::max(left, 0), y0 = std::max(top, 0);
  int x1 = std::min(left + kMagnifiedPixels, width), y1 = std::min(top + kMagnifiedPixels, height);
  if (x1 > x0 && y1 > y0) BitBlt(scratch, x0 - left, y0 - top, x1 - x0, y1 - y0, source, x0, y0, SRCCOPY);
  StretchBlt(target, 0, 0, kMagnifierSide, kMagnifierSide, scratch, 0, 0, kMagnifiedPixels, kMagnifiedPixels,
             SRCCOPY);
}

void magnifyThroughWholeSnapshot(HDC target, HDC source, int width, int height, int x, int y, HDC scratch) {
  if (!target || !source || !scratch) return;
  BitmapOwner snapshot(CreateCompatibleBitmap(source, width, height));
  if (!snapshot) return;
  SelectScope select(scratch, snapshot.get());
  BitBlt(scratch, 0, 0, width, height, source, 0, 0, kCopyWithLayers);
  StretchBlt(target, 0, 0, kMagnifierSide, kMagnifierSide, scratch, x - kHalf, y - kHalf, kMagnifiedPixels,
             kMagnifiedPixels, kCopyWithLayers);
}

namespace {

void drawGridLines(int left, HDC dc) {
  for (int i = 1; i <= 20; ++i) {
    MoveToEx(dc, left + kMagnifiedBlock * i, 0, nullptr);
    LineTo(dc, left + kMagnifiedBlock * i, kMagnifierSide);
    MoveToEx(dc, left, kMagnifiedBlock * i, nullptr);
    LineTo(dc, left + kMagnifierSide, kMagnifiedBlock * i);
  }
}

}  // namespace

void drawMagnifierGrid(int left, HDC dc) {
  if (!dc) return;
  drawGridLines(left, dc);
  // The insides of the cells above, left of, right of and below the centre:
  // from one past each cell's line to the next line, which stays.
  constexpr POINT kCorners[] = {{100, 90}, {90, 100}, {110, 100}, {100, 110}};
  BrushOwner mark(CreateSolidBrush(kMagnifierMarkColour));
  for (POINT corner : kCorners) {
    RECT square{left + corner.x + 1, corner.y + 1, left + corner.x + kMagnifiedBlock, corner.y + kMagnifiedBlock};
    FillRect(dc, &square, mark.get());
  }
}

void drawMagnifierGridPixelByPixel(int left, HDC dc) {
  if (!dc) return;
  drawGridLines(left, dc);
  for (int i = 1; i <= 9; ++i) {
    for (int j = 1; j <= 9; ++j) {
      SetPixel(dc, left + 100 + i, 90 + j, kMagnifierMarkColour);
      SetPixel(dc, left + 90 + i, 100 + j, kMagnifierMarkColour);
      SetPixel(dc, left + 110 + i, 100 + j, kMagnifierMarkColour);
      SetPixel(dc, left + 100 + i, 110 + j, kMagnifierMarkColour);
    }
  }
}
