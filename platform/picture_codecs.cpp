#include "platform/picture_codecs.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>

namespace {

// Room for count pixels; false for a picture too large for this process's
// memory (a few hundred bytes of JPEG can claim 65500 x 65500), which then
// does not decode rather than end the program.
bool makeRoom(std::vector<std::uint32_t>& pixels, std::uint64_t count) {
  if (count > kMostPicturePixels || count > pixels.max_size()) return false;
  try {
    pixels.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::optional<PictureSize> pngSize(const Bytes& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  PictureSize size{static_cast<int>(image.width), static_cast<int>(image.height)};
  png_image_free(&image);
  return size;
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

std::optional<PictureSize> jpegSize(const Bytes& bytes) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = onJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  PictureSize size{static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  jpeg_destroy_decompress(&info);
  return size;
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
constexpr std::size_t kBmpFileHeaderSize = 14, kBmpInfoHeaderSize = 40, kBmpCoreHeaderSize = 12;
constexpr std::uint32_t kBmpRgb = 0, kBmpBitfields = 3;
// The red, green and blue masks of 32-bit bit fields in the order that the
// reader takes them in, which is the usual one.
constexpr std::uint32_t kBmpUsualMasks[] = {0x00FF0000, 0x0000FF00, 0x000000FF};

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

// The OS/2 header gives 16-bit sizes; every later one 32-bit sizes, the
// height negative for rows stored top-down.
std::optional<PictureSize> bmpSize(const Bytes& bytes) {
  if (bytes.size() < kBmpFileHeaderSize + kBmpCoreHeaderSize || littleEndian(bytes, 0, 2) != 0x4D42)
    return std::nullopt;
  const std::size_t h = kBmpFileHeaderSize;
  std::uint32_t headerSize = littleEndian(bytes, h, 4);
  std::int64_t width = 0, height = 0;
  if (headerSize == kBmpCoreHeaderSize) {
    width = littleEndian(bytes, h + 4, 2);
    height = littleEndian(bytes, h + 6, 2);
  } else if (headerSize >= kBmpInfoHeaderSize && headerSize <= bytes.size() - h) {
    width = static_cast<std::int32_t>(littleEndian(bytes, h + 4, 4));
    height = static_cast<std::int32_t>(littleEndian(bytes, h + 8, 4));
    if (height < 0) height = -height;
  }
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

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
  if (info.biCompression == kBmpBitfields) {
    // The masks follow the first 40 bytes of the header, inside the later
    // headers and after the plain one.
    if (bytes.size() < h + kBmpInfoHeaderSize + sizeof kBmpUsualMasks) return out;
    for (std::size_t i = 0; i < std::size(kBmpUsualMasks); ++i)
      if (littleEndian(bytes, h + kBmpInfoHeaderSize + 4 * i, 4) != kBmpUsualMasks[i]) return out;
  }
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

PictureFormat pictureFormat(const Bytes& bytes) {
  auto startsWith = [&](std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return PictureFormat::Png;
  if (startsWith({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (startsWith({'B', 'M'})) return PictureFormat::Bmp;
  return PictureFormat::None;
}

std::optional<PictureSize> pictureSize(const Bytes& bytes) {
  switch (pictureFormat(bytes)) {
    case PictureFormat::Png:
      return pngSize(bytes);
    case PictureFormat::Jpeg:
      return jpegSize(bytes);
    case PictureFormat::Bmp:
      return bmpSize(bytes);
    case PictureFormat::None:
      break;
  }
  return std::nullopt;
}

bool isDecodablePicture(const Bytes& bytes) {
  std::optional<PictureSize> size = pictureSize(bytes);
  return size && size->width > 0 && size->height > 0 &&
         static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) <= kMostPicturePixels;
}

Pixels decodePicture(const Bytes& bytes) {
  switch (pictureFormat(bytes)) {
    case PictureFormat::Png:
      return decodePng(bytes);
    case PictureFormat::Jpeg:
      return decodeJpeg(bytes);
    case PictureFormat::Bmp:
      return decodeBmp(bytes);
    case PictureFormat::None:
      break;
  }
  return {};
}

