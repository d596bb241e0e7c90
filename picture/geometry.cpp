#include "picture/bitmap_image.h"

Bytes BitmapImage::crop(int, int, std::optional<int>, std::optional<int>) { return {}; }
Bytes BitmapImage::flipHorizontal() { return {}; }
Bytes BitmapImage::rotate180() { return {}; }
Bytes BitmapImage::rotate270() { return {}; }
Bytes BitmapImage::rotate90() { return {}; }
Bytes BitmapImage::resize(int, int) { return {}; }
Bytes BitmapImage::rotateWithMatrix(int) { return {}; }
Bytes BitmapImage::blurByResampling(int) { return {}; }

int BitmapImage::rotateMatrixAboutCenter(Gdiplus::GpMatrix*, float, float, float, Gdiplus::GpMatrixOrder) {
  return Gdiplus::InvalidParameter;
}
