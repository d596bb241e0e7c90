// What every picture decoder must hold to, whatever bytes it is given: the
// pixels fill the size it reports, the header read alone gives that size, and
// nothing larger than the bound counts as decodable. A broken rule traps.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/picture_codecs.h"

inline void checkDecodedPicture(const Bytes& bytes, const Pixels& pixels) {
  if (!pixels.empty() &&
      pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
    __builtin_trap();
  std::optional<PictureSize> header = pictureSize(bytes);
  if (!pixels.empty() && header && (header->width != pixels.width || header->height != pixels.height))
    __builtin_trap();
  if (isDecodablePicture(bytes) &&
      (!header || static_cast<std::uint64_t>(header->width) * header->height > kMostPicturePixels))
    __builtin_trap();
}
