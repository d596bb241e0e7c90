// Decoding picture-file bytes into 32-bit pixels: PNG through libpng, JPEG
// through libjpeg and BMP by our own reader; and telling, from the first bytes
// and the header alone, whether bytes are a picture of these kinds small
// enough to decode. Nothing here needs Windows: the bytes come from files and
// devices, so these run (and are fuzzed) natively.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bytes.h"

// Top-down rows of 0xAARRGGBB values, alpha not premultiplied.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The picture kinds this program opens, told by their first bytes only.
enum class PictureFormat { None, Png, Jpeg, Bmp };
PictureFormat pictureFormat(const Bytes& bytes);

// A header may claim any size, and every copy of a picture this large takes
// 128 MB of a 32-bit process's memory: pictures of more pixels (8192 x 4096,
// far above any device's screen or a long scrolled capture of one) are not
// decoded, here or by the system.
inline constexpr std::uint64_t kMostPicturePixels = std::uint64_t{1} << 25;

struct PictureSize {
  int width = 0;
  int height = 0;
};
// The size the header of a PNG, JPEG or BMP gives (any BMP form, the OS/2 one
// included), read without decoding the picture; nothing for other bytes or a
// broken header.
std::optional<PictureSize> pictureSize(const Bytes& bytes);

// A PNG, JPEG or BMP whose header gives at most kMostPicturePixels pixels
// (for a BMP, a palette that ends within the bytes, and pixel data that
// starts within them and, where the header gives the rows' size, ends within
// them): only such bytes go to a decoder, ours or the system's (some of the
// system's end the program on a damaged file of a kind we never open, or read
// past the end of a damaged BMP).
bool isDecodablePicture(const Bytes& bytes);

// PNG, JPEG or BMP at natural size; empty when the bytes are none of them,
// broken, or larger than kMostPicturePixels.
Pixels decodePicture(const Bytes& bytes);

// Each format by itself, whatever the bytes begin with; empty when broken.
// The BMP reader takes the uncompressed forms of 1, 4, 8, 16, 24 and 32 bits
// (the OS/2 header's too), bit fields of 16 and 32 bits with their masks in
// any order, and run lengths of 8 and 4 bits, whose pixels left unset are
// opaque black; others do not decode here.
Pixels decodePng(const Bytes& bytes);
Pixels decodeJpeg(const Bytes& bytes);
Pixels decodeBmp(const Bytes& bytes);
// A BMP of a form that decodeBmp takes: one it then refuses is damaged.
bool isBmpFormReadHere(const Bytes& bytes);
