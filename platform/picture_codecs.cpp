#include "platform/picture_codecs.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// A header may claim any size: a few hundred bytes of JPEG can claim 65500 x
// 65500. Beyond this many pixels (512 MB of them, far above any screen or
// photograph) a picture does not decode, whatever memory the process has.
constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 27;

// Room for count pixels; false for a picture too large for this process's
// memory, which then does not decode rather than end the program.
bool makeRoom(std::vector<std::uint32_t>& pixels, std::uint64_t count) {
  if (count > kMostPixels || count > pixels.max_size()) return false;
  try {
    pixels.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

Pixels decodePng(const Bytes& bytes) {
  Pixels out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  std::vector<std::uint32_t> buffer;
  if (!makeRoom(buffer, static_cast<std::uint64_t>(image.width) * image.height) ||
      !png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.argb = std::move(buffer);
  return out;
}

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

}  // namespace

Pixels decodeJpeg(const Bytes& bytes) {
  Pixels out;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  // Everything the jump may skip lives outside this frame's locals that change.
  static thread_local std::vector<std::uint32_t> rows;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return Pixels{};
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (!makeRoom(rows, static_cast<std::uint64_t>(info.output_width) * info.output_height)) {
    jpeg_destroy_decompress(&info);
    return Pixels{};
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(rows.data() + static_cast<size_t>(info.output_scanline) * info.output_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  out.argb.swap(rows);
  for (auto& p : out.argb) p |= 0xFF000000u;
  return out;
}

namespace {

// The two headers of a BMP file as far as the reader needs them, read from
// their little-endian bytes.
constexpr std::size_t kBmpFileHeaderSize = 14, kBmpInfoHeaderSize = 40;
constexpr std::uint32_t kBmpRgb = 0, kBmpBitfields = 3;

std::uint32_t littleEndian(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

struct BmpFileHeader {
  std::uint16_t bfType;
  std::uint32_t bfOffBits;
};

struct BmpInfoHeader {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biClrUsed;
};

}  // namespace

// Uncompressed BMPs of 24 or 32 bits and palette BMPs of 1, 4 or 8 bits, the
// kinds that painting programs and screen grabbers write; others do not decode.
Pixels decodeBmp(const Bytes& bytes) {
  Pixels out;
  if (bytes.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize) return out;
  BmpFileHeader file{static_cast<std::uint16_t>(littleEndian(bytes, 0, 2)), littleEndian(bytes, 10, 4)};
  if (file.bfType != 0x4D42 || file.bfOffBits >= bytes.size()) return out;
  const std::size_t h = kBmpFileHeaderSize;
  BmpInfoHeader info{littleEndian(bytes, h, 4),
                     static_cast<std::int32_t>(littleEndian(bytes, h + 4, 4)),
                     static_cast<std::int32_t>(littleEndian(bytes, h + 8, 4)),
                     static_cast<std::uint16_t>(littleEndian(bytes, h + 14, 2)),
                     littleEndian(bytes, h + 16, 4),
                     littleEndian(bytes, h + 32, 4)};
  if (info.biSize < kBmpInfoHeaderSize || info.biWidth <= 0 || info.biHeight == 0 ||
      info.biWidth > 32768 || info.biHeight > 32768 || info.biHeight < -32768)
    return out;
  int width = info.biWidth;
  int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  bool bottomUp = info.biHeight > 0;
  int bits = info.biBitCount;
  if (info.biCompression != kBmpRgb && !(info.biCompression == kBmpBitfields && bits == 32)) return out;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return out;
  // Sizes are worked out in 64 bits: the header's fields come from the file,
  // and in 32 bits their products can wrap round to something small.
  std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
  if (file.bfOffBits + stride * static_cast<std::uint64_t>(height) > bytes.size()) return out;
  const unsigned char* palette = nullptr;
  std::uint64_t colours = 0;
  if (bits <= 8) {
    // A count above what the bits can index names entries that are never read.
    colours = std::min<std::uint64_t>(info.biClrUsed ? info.biClrUsed : 1u << bits, 1u << bits);
    std::uint64_t paletteStart = kBmpFileHeaderSize + static_cast<std::uint64_t>(info.biSize);
    if (paletteStart + colours * 4 > bytes.size()) return out;
    palette = bytes.data() + paletteStart;
  }
  if (!makeRoom(out.argb, static_cast<std::uint64_t>(width) * height)) return out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bytes.data() + file.bfOffBits + static_cast<size_t>(stride) * (bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t b, g, r;
      if (bits >= 24) {
        const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
        b = p[0], g = p[1], r = p[2];
      } else {
        unsigned index = bits == 8 ? row[x] : bits == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 15 : (row[x / 8] >> (7 - x % 8)) & 1;
        if (index >= colours) index = 0;
        const unsigned char* p = palette + index * 4;
        b = p[0], g = p[1], r = p[2];
      }
      out.argb[static_cast<size_t>(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

Pixels decodePicture(const Bytes& bytes) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
    return decodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
  return {};
}

