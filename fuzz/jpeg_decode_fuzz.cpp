// The picture box's JPEG decoding, whatever the bytes begin with, and the size its header gives.
#include "fuzz/decoded_picture_checks.h"
#include "fuzz/fuzz_input.h"
#include "platform/picture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, data + size);
  checkDecodedPicture(bytes, decodeJpeg(bytes));
  return 0;
}
