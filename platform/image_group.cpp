/*
 * Keeps bitmaps in the order they were added. add decodes bytes through GDI+ and scales them to
 * the current picture size, so setPictureSize affects only later adds. handle maps a 1-based
 * number to its bitmap.
 */
#include "platform/image_group.h"

#include "platform/picture_decode.h"

void ImageGroup::setPictureSize(int width, int height) {
  width_ = width;
  height_ = height;
}

bool ImageGroup::add(const Bytes& bytes) {
  BitmapOwner bitmap = makeAlphaBitmap(decodeScaledWithGdiplus(bytes, width_, height_));
  if (!bitmap) return false;
  pictures_.push_back(std::move(bitmap));
  return true;
}

PictureHandle ImageGroup::handle(int n) const {
  if (n < 1 || n > count()) return kNoPicture;
  return reinterpret_cast<PictureHandle>(pictures_[static_cast<size_t>(n - 1)].get());
}
