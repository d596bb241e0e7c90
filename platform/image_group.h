// A numbered group of pictures of one size (the skinned toolkit's image
// group): pictures are added from bytes and handed out by number.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "platform/gdi_owner.h"

using PictureHandle = std::intptr_t;  // -1: no picture
inline constexpr PictureHandle kNoPicture = -1;

class ImageGroup {
 public:
  void setPictureSize(int width, int height);
  // Decodes and scales the bytes to the picture size; adds nothing when they
  // do not decode, so the pictures after it move up.
  bool add(const Bytes& bytes);
  int count() const { return static_cast<int>(pictures_.size()); }
  // The handle of picture n (1-based), kNoPicture when there is none. Valid
  // while the group lives.
  PictureHandle handle(int n) const;

 private:
  int width_ = 16;
  int height_ = 16;
  std::vector<BitmapOwner> pictures_;
};
