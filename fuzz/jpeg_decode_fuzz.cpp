// The picture box's JPEG decoding, whatever the bytes begin with.
#include "fuzz/fuzz_input.h"
#include "platform/picture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Pixels pixels = decodeJpeg(Bytes(data, data + size));
  if (!pixels.empty() &&
      pixels.argb.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height))
    __builtin_trap();
  return 0;
}
