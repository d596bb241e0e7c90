/*
 * Turns picture bytes into pixels, and pixels into a bitmap that can be drawn. decodePictureFile
 * first checks the bytes with isDecodablePicture, then tries our own decoders through
 * decodePicture. It falls back to GDI+ only when they return nothing and the bytes are not a BMP
 * form our reader takes. makeAlphaBitmap premultiplies each pixel into a top-down DIB section, and
 * drawAlphaBitmap blends that section through a memory DC.
 */
#include "platform/picture_decode.h"

#include <algorithm>
#include <new>

#include "platform/gdiplus_picture.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// The first frame's pixels exactly as GDI+ reads them: read out, not drawn,
// so that no pixel is blended with its neighbours.
Pixels decodeWithGdiplus(const Bytes& bytes) {
  Pixels out;
  GdiplusPicture picture(bytes);
  ImageType type = ImageTypeUnknown;
  // Only raster bitmaps are locked: a metafile, or a failed type query, gives empty pixels.
  if (picture.empty() || GdipGetImageType(picture.image(), &type) != Ok || type != ImageTypeBitmap) return out;
  int width = picture.width(), height = picture.height();
  // The size GDI+ reports is checked against the same limit as the header before any memory is
  // taken for the pixels.
  if (width <= 0 || height <= 0 ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMostPicturePixels)
    return out;
  BitmapData data{};
  GpRect rect(0, 0, width, height);
  auto* bitmap = static_cast<GpBitmap*>(picture.image());
  // GDI+ converts to 32-bit ARGB while locking, so the rows can be copied without work on each
  // pixel.
  if (GdipBitmapLockBits(bitmap, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return out;
  try {
    out.argb.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    // Too large for what is left of the process's memory: shown as nothing.
    GdipBitmapUnlockBits(bitmap, &data);
    return out;
  }
  out.width = width;
  out.height = height;
  // Rows are copied one at a time because Stride, the step between rows, need not equal width * 4
  // bytes.
  for (int row = 0; row < height; ++row) {
    auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(data.Scan0) +
                                                       static_cast<ptrdiff_t>(row) * data.Stride);
    std::copy(src, src + width, out.argb.begin() + static_cast<ptrdiff_t>(row) * width);
  }
  GdipBitmapUnlockBits(bitmap, &data);
  return out;
}

}  // namespace

Pixels decodePictureFile(const Bytes& bytes) {
  if (!isDecodablePicture(bytes)) return {};
  Pixels own = decodePicture(bytes);
  // A BMP of a form our reader takes and still refuses is damaged, and GDI+
  // reads some damaged ones past their end.
  if (!own.empty() || isBmpFormReadHere(bytes)) return own;
  return decodeWithGdiplus(bytes);
}

BitmapOwner makeAlphaBitmap(const Pixels& pixels) {
  if (pixels.empty()) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pixels.width;
  // A negative height makes the DIB top-down, matching the row order of Pixels.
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
    // Each channel is multiplied by alpha and truncated: for 0x80FF4000, a = 128 gives r =
    // 255*128/255 = 128, g = 64*128/255 = 32 and b = 0.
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
  // A width or height of zero or less draws the bitmap at its own size.
  if (width <= 0 || height <= 0) width = info.bmWidth, height = info.bmHeight;
  SetStretchBltMode(dc, HALFTONE);
  AlphaBlend(dc, x, y, width, height, memory.get(), 0, 0, info.bmWidth, info.bmHeight, blend);
}
