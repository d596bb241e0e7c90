// Geometric transforms through GDI+: crop, flips and quarter turns, resizing,
// the turn through a world transform and the blur by shrinking and enlarging.
#include <cstdint>
#include <string>

#include "picture/bitmap_image.h"
#include "picture/pixel_transform.h"

namespace flat = Gdiplus::DllExports;

namespace {

// A drawing surface on a picture, deleted with its owner. No surface (0) on a
// picture with an indexed-colour format, as GDI+ on Windows refuses one there
// and Wine would grant it.
class Surface {
 public:
  explicit Surface(BitmapImage& picture) {
    Gdiplus::GpImage* image = picture.getHandle();
    Gdiplus::PixelFormat format = 0;
    if (image == nullptr || flat::GdipGetImagePixelFormat(image, &format) != Gdiplus::Ok) return;
    if ((format & PixelFormatIndexed) != 0) return;
    if (flat::GdipGetImageGraphicsContext(image, &graphics_) != Gdiplus::Ok) graphics_ = nullptr;
  }
  ~Surface() {
    if (graphics_ != nullptr) flat::GdipDeleteGraphics(graphics_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  Gdiplus::GpGraphics* get() const { return graphics_; }

 private:
  Gdiplus::GpGraphics* graphics_ = nullptr;
};

class Matrix {
 public:
  Matrix() {
    if (flat::GdipCreateMatrix(&matrix_) != Gdiplus::Ok) matrix_ = nullptr;
  }
  ~Matrix() {
    if (matrix_ != nullptr) flat::GdipDeleteMatrix(matrix_);
  }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
  Gdiplus::GpMatrix* get() const { return matrix_; }

 private:
  Gdiplus::GpMatrix* matrix_ = nullptr;
};

Gdiplus::PixelFormat pixelFormatOf(BitmapImage& picture) {
  Gdiplus::PixelFormat format = 0;
  if (picture.getHandle() != nullptr) flat::GdipGetImagePixelFormat(picture.getHandle(), &format);
  return format;
}

}  // namespace

Bytes BitmapImage::crop(int left, int top, std::optional<int> width, std::optional<int> height) {
  int cropWidth = width.value_or(getWidth());
  int cropHeight = height.value_or(getHeight());
  std::string rawFormat = getRawFormat();
  Gdiplus::PixelFormat format = pixelFormatOf(*this);
  Gdiplus::GpBitmap* copy = nullptr;
  // Only a rectangle wholly inside the picture is copied; the check is ours
  // so that every GDI+ agrees on it.
  const std::int64_t right = static_cast<std::int64_t>(left) + cropWidth;
  const std::int64_t bottom = static_cast<std::int64_t>(top) + cropHeight;
  if (getHandle() != nullptr && left >= 0 && top >= 0 && cropWidth > 0 && cropHeight > 0 && right <= getWidth() &&
      bottom <= getHeight()) {
    flat::GdipCloneBitmapArea(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                              static_cast<Gdiplus::REAL>(cropWidth), static_cast<Gdiplus::REAL>(cropHeight), format,
                              static_cast<Gdiplus::GpBitmap*>(getHandle()), &copy);
  }
  dispose();
  setHandle(copy);
  return storeEncoded(rawFormat);
}

namespace {

// Turns or flips the picture in place; returns its raw format from before.
std::string turnInPlace(BitmapImage& picture, Gdiplus::RotateFlipType type) {
  std::string rawFormat = picture.getRawFormat();
  if (picture.getHandle() != nullptr) flat::GdipImageRotateFlip(picture.getHandle(), type);
  return rawFormat;
}

}  // namespace

Bytes BitmapImage::flipHorizontal() { return storeEncoded(turnInPlace(*this, Gdiplus::RotateNoneFlipX)); }
Bytes BitmapImage::rotate180() { return storeEncoded(turnInPlace(*this, Gdiplus::Rotate180FlipNone)); }
Bytes BitmapImage::rotate270() { return storeEncoded(turnInPlace(*this, Gdiplus::Rotate270FlipNone)); }
Bytes BitmapImage::rotate90() { return storeEncoded(turnInPlace(*this, Gdiplus::Rotate90FlipNone)); }

Bytes BitmapImage::resize(int width, int height) {
  int sourceWidth = getWidth();
  int sourceHeight = getHeight();
  auto blank = [=](int, int) { return PictureSize{width, height}; };
  return transformByDrawing(blank, [&](BitmapImage& result) {
    Surface surface(result);
    if (surface.get() == nullptr) return;
    flat::GdipDrawImageRectRect(surface.get(), getHandle(), 0, 0, static_cast<Gdiplus::REAL>(width),
                                static_cast<Gdiplus::REAL>(height), 0, 0, static_cast<Gdiplus::REAL>(sourceWidth),
                                static_cast<Gdiplus::REAL>(sourceHeight), Gdiplus::UnitPixel, nullptr, nullptr,
                                nullptr);
  });
}

Bytes BitmapImage::rotateWithMatrix(int angle) {
  return transformByDrawing(SameSize{}, [&](BitmapImage& result) {
    int width = getWidth();
    int height = getHeight();
    Surface surface(result);
    Matrix turn;
    if (surface.get() == nullptr || turn.get() == nullptr) return;
    // About the middle of the canvas (half the size, not the middle pixel).
    rotateMatrixAboutCenter(turn.get(), static_cast<float>(angle), static_cast<float>(width / 2.0),
                            static_cast<float>(height / 2.0), Gdiplus::MatrixOrderPrepend);
    flat::GdipSetWorldTransform(surface.get(), turn.get());
    flat::GdipDrawImageRect(surface.get(), getHandle(), 0, 0, static_cast<Gdiplus::REAL>(width),
                            static_cast<Gdiplus::REAL>(height));
  });
}

Bytes BitmapImage::blurByResampling(int level) {
  BitmapImage reduced;
  int width = getWidth();
  int height = getHeight();
  std::string rawFormat = getRawFormat();
  // A level that leaves no pixel of the reduced copy (or none at all, or one
  // whose double overflows) draws nothing: the picture is only re-encoded.
  const std::int64_t factor = 2 * static_cast<std::int64_t>(level);
  if (level > 0 && factor <= width && factor <= height) {
    Surface surface(*this);
    if (surface.get() != nullptr) {
      flat::GdipSetSmoothingMode(surface.get(), Gdiplus::SmoothingModeAntiAlias);
      flat::GdipSetCompositingQuality(surface.get(), Gdiplus::CompositingQualityGammaCorrected);
      flat::GdipSetInterpolationMode(surface.get(), Gdiplus::InterpolationModeHighQualityBilinear);
      flat::GdipSetPixelOffsetMode(surface.get(), Gdiplus::PixelOffsetModeNone);
      const double k = static_cast<double>(factor);
      reduced.createBlank(static_cast<int>(width / k), static_cast<int>(height / k),
                          static_cast<int>(pixelFormatOf(*this)));
      Surface reducedSurface(reduced);
      if (reducedSurface.get() != nullptr) {
        flat::GdipDrawImageRect(reducedSurface.get(), getHandle(), 0, 0, static_cast<Gdiplus::REAL>(width / k),
                                static_cast<Gdiplus::REAL>(height / k));
        // k pixels past the right and bottom edges, cut off there.
        flat::GdipDrawImageRect(surface.get(), reduced.getHandle(), 0, 0, static_cast<Gdiplus::REAL>(width + k),
                                static_cast<Gdiplus::REAL>(height + k));
      }
    }
  }
  return storeEncoded(rawFormat);
}

int BitmapImage::rotateMatrixAboutCenter(Gdiplus::GpMatrix* matrix, float angle, float centerX, float centerY,
                                         Gdiplus::GpMatrixOrder order) {
  if (order == Gdiplus::MatrixOrderPrepend) {
    flat::GdipTranslateMatrix(matrix, centerX, centerY, order);
    flat::GdipRotateMatrix(matrix, angle, order);
    return flat::GdipTranslateMatrix(matrix, -centerX, -centerY, order);
  }
  flat::GdipTranslateMatrix(matrix, -centerX, -centerY, order);
  flat::GdipRotateMatrix(matrix, angle, order);
  return flat::GdipTranslateMatrix(matrix, centerX, centerY, order);
}
