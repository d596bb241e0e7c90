/*
 * Wraps GDI+ to decode, animate and draw pictures. Both constructors start GDI+ through
 * ensureGdiplus before their first GDI+ call. A picture made from bytes keeps its memory stream
 * beside the loaded image, and one made from pixels keeps the vector its bitmap points into. Frame
 * delays are read once at construction, and selectFrame picks the frame that draw then paints.
 * decodeScaledWithGdiplus decodes through a temporary picture, draws it smoothly into a new ARGB
 * bitmap of the asked size and copies that bitmap out row by row.
 */
#include "platform/gdiplus_picture.h"

#include <shlwapi.h>
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <mutex>

#include "platform/handle_owner.h"
#include "platform/picture_decode.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {
void disposeBitmap(GpBitmap* bitmap) { GdipDisposeImage(bitmap); }
void deleteGraphics(GpGraphics* graphics) { GdipDeleteGraphics(graphics); }
using GdipBitmapOwner = HandleOwner<GpBitmap*, disposeBitmap>;
using GraphicsOwner = HandleOwner<GpGraphics*, deleteGraphics>;

// Both modes are set on every call because each draw uses a freshly created graphics object.
void drawSmoothly(GpGraphics* g, GpImage* image, int x, int y, int width, int height) {
  GdipSetInterpolationMode(g, InterpolationModeHighQualityBicubic);
  GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
  GdipDrawImageRectI(g, image, x, y, width, height);
}
}  // namespace

void ensureGdiplus() {
  static std::once_flag once;
  std::call_once(once, [] {
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Kept for the process's life: pictures may be drawn until the last window goes.
    GdiplusStartup(&token, &input, nullptr);
  });
}

GdiplusPicture::GdiplusPicture(const Bytes& bytes) {
  // Empty bytes leave image_ null, so the picture is empty() without GDI+ ever being started.
  if (bytes.empty()) return;
  ensureGdiplus();
  stream_ = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
  if (!stream_) return;
  GpImage* image = nullptr;
  // On a failed load the stream is released and nulled here, so the destructor does not release it
  // again.
  if (GdipLoadImageFromStream(stream_, &image) != Ok || !image) {
    stream_->Release();
    stream_ = nullptr;
    return;
  }
  image_ = image;
  UINT w = 0, h = 0;
  GdipGetImageWidth(image_, &w);
  GdipGetImageHeight(image_, &h);
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);

  // A still picture, or one whose count cannot be read, counts as one frame, so a loaded picture
  // never has frameCount() 0.
  UINT frames = 1;
  GUID time = FrameDimensionTime;
  if (GdipImageGetFrameCount(image_, &time, &frames) != Ok || frames == 0) frames = 1;
  // Every frame starts at 100 ms; frames without a stored delay keep it.
  delaysMs_.assign(frames, 100);
  UINT size = 0;
  if (frames > 1 && GdipGetPropertyItemSize(image_, PropertyTagFrameDelay, &size) == Ok && size > 0) {
    // The item is a header followed by its value, so the buffer takes the reported total size
    // rather than sizeof(PropertyItem).
    std::vector<unsigned char> buffer(size);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (GdipGetPropertyItem(image_, PropertyTagFrameDelay, size, item) == Ok) {
      auto* delays = static_cast<const UINT*>(item->value);
      // n caps the loop at the delays actually stored: a length of 12 gives 3, so frames 3 and 4
      // of a 5-frame animation keep 100 ms.
      UINT n = item->length / sizeof(UINT);
      for (UINT i = 0; i < frames && i < n; ++i) {
        // Delays are hundredths of a second; browsers treat tiny ones as 100 ms.
        int ms = static_cast<int>(delays[i]) * 10;
        // A stored 1 (10 ms) becomes 100 ms, while 2 (20 ms) stays 20 ms.
        delaysMs_[i] = ms < 20 ? 100 : ms;
      }
    }
  }
}

GdiplusPicture::GdiplusPicture(Pixels pixels) {
  if (pixels.empty()) return;
  ensureGdiplus();
  // Only the vector is moved, so pixels.width and pixels.height are still read below.
  pixels_ = std::move(pixels.argb);
  // Rows of width 0xAARRGGBB words, alpha not premultiplied: the bitmap's own
  // format. A width within the pixel limit keeps the stride well inside INT.
  GpBitmap* bitmap = nullptr;
  // A stride of width*4 means packed rows with no padding, the layout of Pixels; on failure the
  // taken pixels are dropped.
  if (GdipCreateBitmapFromScan0(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                                reinterpret_cast<BYTE*>(pixels_.data()), &bitmap) != Ok ||
      !bitmap) {
    pixels_.clear();
    return;
  }
  image_ = bitmap;
  width_ = pixels.width;
  height_ = pixels.height;
  delaysMs_.assign(1, 100);
}

// The image goes before its stream, since it may read from the stream until it is disposed.
GdiplusPicture::~GdiplusPicture() {
  if (image_) GdipDisposeImage(image_);
  if (stream_) stream_->Release();
}

int GdiplusPicture::frameDelayMs(int frame) const {
  // An empty picture has no delays, so every frame of it gets the 100 ms default.
  if (frame < 0 || frame >= frameCount()) return 100;
  return delaysMs_[static_cast<size_t>(frame)];
}

void GdiplusPicture::selectFrame(int frame) {
  if (!image_ || frameCount() <= 1) return;
  GUID time = FrameDimensionTime;
  GdipImageSelectActiveFrame(image_, &time, static_cast<UINT>(frame));
}

void GdiplusPicture::draw(HDC dc, int x, int y, int width, int height) const {
  if (!image_) return;
  GpGraphics* g = nullptr;
  // A failed creation leaves the owner empty and nothing is drawn; the graphics is deleted when
  // draw returns.
  GraphicsOwner graphics(GdipCreateFromHDC(dc, &g) == Ok ? g : nullptr);
  if (graphics) drawSmoothly(graphics.get(), image_, x, y, width, height);
}

Pixels decodeScaledWithGdiplus(const Bytes& bytes, int width, int height) {
  Pixels out;
  GdiplusPicture picture(bytes);
  if (picture.empty() || width <= 0 || height <= 0) return out;
  GpBitmap* made = nullptr;
  // Stride 0 with no buffer lets GDI+ allocate the bitmap's pixels itself.
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &made) != Ok) return out;
  GdipBitmapOwner target(made);
  {
    GpGraphics* g = nullptr;
    // This graphics is deleted at the block's end, so drawing is finished before the bits are
    // locked.
    GraphicsOwner graphics(GdipGetImageGraphicsContext(target.get(), &g) == Ok ? g : nullptr);
    if (graphics) drawSmoothly(graphics.get(), picture.image(), 0, 0, width, height);
  }
  BitmapData data{};
  GpRect rect(0, 0, width, height);
  if (GdipBitmapLockBits(target.get(), &rect, ImageLockModeRead, PixelFormat32bppARGB, &data) == Ok) {
    out.width = width;
    out.height = height;
    out.argb.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
      // Rows are copied one at a time because Stride need not equal width*4.
      auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(data.Scan0) +
                                                         static_cast<ptrdiff_t>(row) * data.Stride);
      std::copy(src, src + width, out.argb.begin() + static_cast<ptrdiff_t>(row) * width);
    }
    GdipBitmapUnlockBits(target.get(), &data);
  }
  // When the lock fails, out keeps width 0 and no pixels.
  return out;
}
