#include "platform/picture_codecs.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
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
// OS/2's second header has this size; its compressions 3 and 4 are Huffman
// and 24-bit run lengths, not bit fields.
constexpr std::uint32_t kBmpOs2InfoHeaderSize = 64;
// The masks' place: after the first 40 bytes of the header, inside the later
// headers and after the plain one; an alpha mask follows the three others.
constexpr std::size_t kBmpMasksAt = kBmpFileHeaderSize + kBmpInfoHeaderSize;
constexpr std::uint32_t kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitfields = 3, kBmpAlphaBitfields = 6;
// A header of this size or more (the third version on) holds an alpha mask.
constexpr std::uint32_t kBmpHeaderWithAlphaMask = 56;
// Where run lengths skip pixels or end before the last row, the pixels left
// over show this: the same on every decode, wherever it is shown.
constexpr std::uint32_t kBmpUnsetPixel = 0xFF000000u;

std::uint32_t littleEndian(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | bytes[at + static_cast<std::size_t>(i)];
  return v;
}

// What the headers say, sizes already checked to be positive.
struct BmpHeader {
  std::uint32_t dataOffset;
  std::uint32_t headerSize;
  std::int64_t width, height;
  bool bottomUp;
  int bits;
  std::uint32_t compression;
  std::uint32_t coloursUsed;
  bool core() const { return headerSize == kBmpCoreHeaderSize; }
  bool runLengths() const { return compression == kBmpRle8 || compression == kBmpRle4; }
  // Rows of a size the header alone gives: uncompressed and bit fields.
  bool plainRows() const { return compression == kBmpRgb || compression == kBmpBitfields || compression == kBmpAlphaBitfields; }
  // Sizes are worked out in 64 bits: the header's fields come from the file,
  // and in 32 bits their products can wrap round to something small.
  std::uint64_t stride() const { return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32) * 4; }
};

// The OS/2 header gives 16-bit sizes; every later one 32-bit sizes, the
// height negative for rows stored top-down.
std::optional<BmpHeader> bmpHeader(const Bytes& bytes) {
  if (bytes.size() < kBmpFileHeaderSize + kBmpCoreHeaderSize || littleEndian(bytes, 0, 2) != 0x4D42)
    return std::nullopt;
  const std::size_t h = kBmpFileHeaderSize;
  BmpHeader header{littleEndian(bytes, 10, 4), littleEndian(bytes, h, 4), 0, 0, true, 0, kBmpRgb, 0};
  if (header.core()) {
    header.width = littleEndian(bytes, h + 4, 2);
    header.height = littleEndian(bytes, h + 6, 2);
    header.bits = static_cast<int>(littleEndian(bytes, h + 10, 2));
  } else if (header.headerSize >= kBmpInfoHeaderSize && header.headerSize <= bytes.size() - h) {
    header.width = static_cast<std::int32_t>(littleEndian(bytes, h + 4, 4));
    header.height = static_cast<std::int32_t>(littleEndian(bytes, h + 8, 4));
    header.bottomUp = header.height > 0;
    if (header.height < 0) header.height = -header.height;
    header.bits = static_cast<int>(littleEndian(bytes, h + 14, 2));
    header.compression = littleEndian(bytes, h + 16, 4);
    header.coloursUsed = littleEndian(bytes, h + 32, 4);
  }
  if (header.width <= 0 || header.height <= 0 || header.width > INT32_MAX || header.height > INT32_MAX)
    return std::nullopt;
  return header;
}

// The colours a picture of up to 8 bits per pixel indexes: right after the
// headers, 3 bytes each after OS/2's first header and 4 after the others. A
// count above what the bits can index names entries that are never read.
struct BmpPalette {
  std::uint64_t start = 0, colours = 0, entrySize = 0;
  std::uint64_t end() const { return start + colours * entrySize; }
};
BmpPalette bmpPalette(const BmpHeader& header) {
  if (header.bits < 1 || header.bits > 8) return {};
  const std::uint64_t most = std::uint64_t{1} << header.bits;
  return {kBmpFileHeaderSize + static_cast<std::uint64_t>(header.headerSize),
          header.coloursUsed ? std::min<std::uint64_t>(header.coloursUsed, most) : most, header.core() ? 3u : 4u};
}

// The palette and the pixel data the header declares lie within the file:
// the palette ends inside it, and the data starts inside it and, where the
// header alone gives their size, all its rows end inside it.
bool bmpWithinFile(const Bytes& bytes, const BmpHeader& header) {
  if (bmpPalette(header).end() > bytes.size() || header.dataOffset >= bytes.size()) return false;
  if (!header.plainRows()) return true;
  return header.dataOffset + header.stride() * static_cast<std::uint64_t>(header.height) <= bytes.size();
}

// One channel of a bit-field pixel scaled to 0..255; a mask whose bits are
// not contiguous reads the bits it names, in their order.
struct BmpChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t most = 0;
  explicit BmpChannel(std::uint32_t m) : mask(m) {
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    most = mask >> shift;
  }
  std::uint32_t operator()(std::uint32_t pixel, std::uint32_t absent) const {
    if (!most) return absent;
    std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((v * 255 + most / 2) / most);
  }
};

struct BmpMasks {
  std::uint32_t red, green, blue, alpha;
};

// The masks of the form: the file's own for bit fields (the alpha mask only
// where the header has one), the fixed 5-5-5 of uncompressed 16 bits.
std::optional<BmpMasks> bmpMasks(const Bytes& bytes, const BmpHeader& header) {
  if (header.compression == kBmpRgb) return BmpMasks{0x7C00, 0x03E0, 0x001F, 0};
  bool alpha = header.compression == kBmpAlphaBitfields || header.headerSize >= kBmpHeaderWithAlphaMask;
  if (bytes.size() < kBmpMasksAt + (alpha ? 16 : 12)) return std::nullopt;
  return BmpMasks{littleEndian(bytes, kBmpMasksAt, 4), littleEndian(bytes, kBmpMasksAt + 4, 4),
                  littleEndian(bytes, kBmpMasksAt + 8, 4), alpha ? littleEndian(bytes, kBmpMasksAt + 12, 4) : 0};
}

bool bmpFormReadHere(const BmpHeader& header) {
  int bits = header.bits;
  if (header.core()) return bits == 1 || bits == 4 || bits == 8 || bits == 24;
  if (header.headerSize == kBmpOs2InfoHeaderSize && header.compression != kBmpRgb) return false;
  switch (header.compression) {
    case kBmpRgb:
      return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kBmpRle8:
      return bits == 8;
    case kBmpRle4:
      return bits == 4;
    case kBmpBitfields:
    case kBmpAlphaBitfields:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

// Run lengths, row by row from the bottom: a run that passes the row's end
// is cut there, and what the runs leave out (skipped by a move, by the end of
// a row or of the picture, or cut off by the end of the file) stays unset.
void decodeRunLengths(const Bytes& bytes, const BmpHeader& header, const std::function<std::uint32_t(unsigned)>& colour,
                      Pixels& out) {
  const bool fourBits = header.compression == kBmpRle4;
  std::fill(out.argb.begin(), out.argb.end(), kBmpUnsetPixel);
  std::int64_t x = 0, y = 0;
  // The next count pixels of the row, the i-th of them index(i). Only the
  // part within the row is walked: a file of runs far past their row's end
  // (a few bytes each) would otherwise cost a step per pixel it names.
  auto putRun = [&](unsigned count, auto index) {
    const std::int64_t shown = std::clamp<std::int64_t>(out.width - x, 0, count);
    if (shown > 0) {
      const std::int64_t row = header.bottomUp ? out.height - 1 - y : y;
      std::uint32_t* pixel = out.argb.data() + static_cast<size_t>(row * out.width + x);
      for (unsigned i = 0; i < shown; ++i) pixel[i] = colour(index(i));
    }
    x += count;
  };
  std::size_t at = header.dataOffset;
  while (at + 1 < bytes.size() && y < out.height) {
    unsigned count = bytes[at], value = bytes[at + 1];
    at += 2;
    if (count > 0) {
      putRun(count, [&](unsigned i) { return fourBits ? (i % 2 ? value & 15 : value >> 4) : value; });
    } else if (value == 0) {  // end of the row
      x = 0;
      ++y;
    } else if (value == 1) {  // end of the picture
      break;
    } else if (value == 2) {  // a move right and up
      if (at + 1 >= bytes.size()) break;
      x += bytes[at];
      y += bytes[at + 1];
      at += 2;
    } else {  // that many pixels as they are, padded to a whole 16-bit word
      std::size_t size = fourBits ? (value + 1) / 2 : value;
      if (at + size > bytes.size()) break;
      putRun(value, [&](unsigned i) {
        unsigned byte = bytes[at + (fourBits ? i / 2 : i)];
        return fourBits ? (i % 2 ? byte & 15 : byte >> 4) : byte;
      });
      at += (size + 1) / 2 * 2;
    }
  }
}

}  // namespace

// Every BMP form that painting programs, screen grabbers and the system
// write: uncompressed 1, 4, 8, 16, 24 and 32 bits (OS/2's header included),
// bit fields of 16 and 32 bits with their masks in any order, and run
// lengths of 8 and 4 bits. Other forms do not decode here.
bool isBmpFormReadHere(const Bytes& bytes) {
  std::optional<BmpHeader> header = bmpHeader(bytes);
  return header && bmpFormReadHere(*header);
}

Pixels decodeBmp(const Bytes& bytes) {
  Pixels out;
  std::optional<BmpHeader> header = bmpHeader(bytes);
  // Any shape within the pixel limit decodes, a long scrolled capture of 720 x
  // 40000 too. The limit, checked first, also keeps every size below (rows,
  // palette, data) far from wrapping round, in 32 bits as in 64.
  if (!header ||
      static_cast<std::uint64_t>(header->width) * static_cast<std::uint64_t>(header->height) > kMostPicturePixels ||
      !bmpFormReadHere(*header) || !bmpWithinFile(bytes, *header))
    return out;
  const int width = static_cast<int>(header->width), height = static_cast<int>(header->height);
  const int bits = header->bits;
  const BmpPalette palette = bmpPalette(*header);
  auto fromPalette = [&](unsigned index) {
    if (index >= palette.colours) index = 0;
    const unsigned char* p = bytes.data() + palette.start + index * palette.entrySize;
    return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  };
  std::optional<BmpMasks> masks;
  if (bits == 16 || header->compression != kBmpRgb) {
    if (!header->runLengths() && !(masks = bmpMasks(bytes, *header))) return out;
  }
  if (!makeRoom(out.argb, static_cast<std::uint64_t>(width) * height)) return out;
  out.width = width;
  out.height = height;
  if (header->runLengths()) {
    decodeRunLengths(bytes, *header, fromPalette, out);
    return out;
  }
  const BmpChannel red(masks ? masks->red : 0), green(masks ? masks->green : 0), blue(masks ? masks->blue : 0),
      alpha(masks ? masks->alpha : 0);
  const std::uint64_t stride = header->stride();
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row =
        bytes.data() + header->dataOffset + static_cast<size_t>(stride) * (header->bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel;
      if (masks) {
        std::uint32_t v = bits == 16 ? littleEndian(bytes, row - bytes.data() + static_cast<size_t>(x) * 2, 2)
                                     : littleEndian(bytes, row - bytes.data() + static_cast<size_t>(x) * 4, 4);
        std::uint32_t a = alpha(v, 255);
        anyAlpha = anyAlpha || a != 0;
        pixel = (a << 24) | (red(v, 0) << 16) | (green(v, 0) << 8) | blue(v, 0);
      } else if (bits >= 24) {
        const unsigned char* p = row + static_cast<size_t>(x) * (bits / 8);
        pixel = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      } else {
        pixel = fromPalette(bits == 8   ? row[x]
                            : bits == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 15
                                        : (row[x / 8] >> (7 - x % 8)) & 1);
      }
      out.argb[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  // An alpha mask over bytes that are all 0 is a writer's habit, not a
  // picture that shows nothing.
  if (masks && masks->alpha && !anyAlpha)
    for (auto& p : out.argb) p |= 0xFF000000u;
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
      if (std::optional<BmpHeader> header = bmpHeader(bytes))
        return PictureSize{static_cast<int>(header->width), static_cast<int>(header->height)};
      return std::nullopt;
    case PictureFormat::None:
      break;
  }
  return std::nullopt;
}

bool isDecodablePicture(const Bytes& bytes) {
  std::optional<PictureSize> size = pictureSize(bytes);
  if (!size || size->width <= 0 || size->height <= 0 ||
      static_cast<std::uint64_t>(size->width) * static_cast<std::uint64_t>(size->height) > kMostPicturePixels)
    return false;
  // A BMP whose palette or pixels would lie beyond its end is damaged: the
  // system's decoder reads on past the end of the bytes it is given, or
  // shows the picture in colours the file never held.
  if (pictureFormat(bytes) == PictureFormat::Bmp) return bmpWithinFile(bytes, *bmpHeader(bytes));
  return true;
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

