/*
 * Implements the process-wide access mode and copy limit, and the locked-copy view. PixelsInMemory
 * sizes its buffer with pixelBufferSize and falls back to one call per pixel when that gives 0 or
 * allocation fails. Otherwise it fills the buffer from the bits locked as 32-bit ARGB, or from
 * getPixel when the lock fails; a result skips the fill. commit writes the buffer back the same
 * two ways, and each LockedBits holds its lock only for the one loop.
 */
#include "picture/pixel_transform.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<PixelAccess> currentAccess{PixelAccess::LockedCopy};
// A copy of a screenshot is a few megabytes; a copy beyond a gigabyte would
// not be had in a 32-bit process anyway.
std::atomic<std::uint64_t> bufferLimit{256u * 1024 * 1024};

// Keeps alpha and green and swaps the low and third bytes: 0xFF112233 becomes 0xFF332211. The swap
// is its own inverse, so commit reuses it.
std::uint32_t colourFromArgbBits(std::uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// The picture's bits locked as 32-bit ARGB for as long as the object lives.
class LockedBits {
 public:
  LockedBits(BitmapImage& picture, int width, int height, Gdiplus::ImageLockMode mode)
      : bitmap_(static_cast<Gdiplus::GpBitmap*>(picture.getHandle())) {
    Gdiplus::GpRect whole(0, 0, width, height);
    // A null handle or a failed lock leaves locked_ false, so callers go pixel by pixel and the
    // destructor unlocks nothing.
    locked_ = bitmap_ != nullptr && Gdiplus::DllExports::GdipBitmapLockBits(bitmap_, &whole, mode,
                                                                             PixelFormat32bppARGB, &data_) == Gdiplus::Ok;
  }
  ~LockedBits() {
    if (locked_) Gdiplus::DllExports::GdipBitmapUnlockBits(bitmap_, &data_);
  }
  LockedBits(const LockedBits&) = delete;
  LockedBits& operator=(const LockedBits&) = delete;

  bool locked() const { return locked_; }
  std::uint32_t* row(int y) const {
    // Stride is counted in bytes and can exceed width x 4, so rows are found by byte offset rather
    // than by y x width.
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data_.Scan0) +
                                            static_cast<std::ptrdiff_t>(y) * data_.Stride);
  }

 private:
  Gdiplus::GpBitmap* bitmap_;
  Gdiplus::BitmapData data_{};
  bool locked_ = false;
};

}  // namespace

void setPixelAccess(PixelAccess access) { currentAccess = access; }
PixelAccess pixelAccess() { return currentAccess; }

// exchange hands back the previous limit so a test can restore it.
std::uint64_t setPixelBufferLimit(std::uint64_t pixels) { return bufferLimit.exchange(pixels); }

std::size_t pixelBufferSize(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  std::uint64_t count = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // Compared in 64 bits before narrowing: 100000 x 100000 = 10^10 exceeds the default limit of
  // 268435456 and gives 0 instead of wrapping in a 32-bit size_t.
  if (count > bufferLimit.load() || count > std::vector<std::uint32_t>().max_size()) return 0;
  return static_cast<std::size_t>(count);
}

PixelsInMemory::PixelsInMemory(BitmapImage& picture, Use use)
    : picture_(picture), width_(picture.getWidth()), height_(picture.getHeight()) {
  if (width_ <= 0 || height_ <= 0) {
    width_ = height_ = 0;
    return;
  }
  std::size_t size = pixelBufferSize(width_, height_);
  try {
    if (size != 0) pixels_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    // Running out of memory is treated like a picture whose copy cannot be sized.
    pixels_ = {};
  }
  if (pixels_.empty()) {
    byCall_ = true;
    return;
  }
  // The buffer stays all zero, which commit reads as nothing written.
  if (use == ForWriting) return;  // a result starts blank
  LockedBits bits(picture, width_, height_, Gdiplus::ImageLockModeRead);
  for (int y = 0; y < height_; ++y) {
    std::uint32_t* target = &pixels_[index(0, y)];
    if (bits.locked()) {
      const std::uint32_t* source = bits.row(y);
      for (int x = 0; x < width_; ++x) target[x] = colourFromArgbBits(source[x]);
    } else {
      for (int x = 0; x < width_; ++x) target[x] = static_cast<std::uint32_t>(picture.getPixel(x, y));
    }
  }
}

void PixelsInMemory::commit() {
  if (byCall_ || pixels_.empty()) return;
  LockedBits bits(picture_, width_, height_, Gdiplus::ImageLockModeWrite);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* source = &pixels_[index(0, y)];
    if (bits.locked()) {
      std::uint32_t* target = bits.row(y);
      // The same swap turns a packed colour back into ARGB.
      for (int x = 0; x < width_; ++x) target[x] = colourFromArgbBits(source[x]);
    } else {
      // put always sets the alpha byte, so a nonzero entry marks a written pixel; without a lock,
      // unwritten pixels are left as the blank has them.
      for (int x = 0; x < width_; ++x)
        if (source[x] != 0) picture_.setPixel(x, y, static_cast<int>(source[x]));
    }
  }
}
