// The picture box's BMP decoding, whatever the bytes begin with, and the size its header gives.
#include "fuzz/fuzz_input.h"
#include "platform/picture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, data + size);
  Pixels pixels = decodeBmp(bytes);
  if (!pixels.empty() &&
      pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
    __builtin_trap();
  // The header read alone gives the size that the decoder found, and lets
  // nothing larger than the bound through.
  std::optional<PictureSize> header = pictureSize(bytes);
  if (!pixels.empty() && header && (header->width != pixels.width || header->height != pixels.height))
    __builtin_trap();
  if (isDecodablePicture(bytes) &&
      (!header || static_cast<std::uint64_t>(header->width) * header->height > kMostPicturePixels))
    __builtin_trap();
  return 0;
}
