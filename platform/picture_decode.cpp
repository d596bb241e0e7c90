#include "platform/picture_decode.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// Room for count pixels; false for a picture too large for this process's
// memory, which then does not decode rather than end the program.
bool makeRoom(std::vector<std::uint32_t>& pixels, std::uint64_t count) {
  if (count > pixels.max_size()) return false;
  try {
    pixels.assign(static_cast<size_t>(count), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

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

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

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

// Uncompressed BMPs of 24 or 32 bits and palette BMPs of 1, 4 or 8 bits, the
// kinds that painting programs and screen grabbers write; others do not decode.
Pixels decodeBmp(const Bytes& bytes) {
  Pixels out;
  if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return out;
  BITMAPFILEHEADER file;
  std::memcpy(&file, bytes.data(), sizeof file);
  if (file.bfType != 0x4D42 || file.bfOffBits >= bytes.size()) return out;
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
  if (info.biSize < sizeof(BITMAPINFOHEADER) || info.biWidth <= 0 || info.biHeight == 0 ||
      info.biWidth > 32768 || info.biHeight > 32768 || info.biHeight < -32768)
    return out;
  int width = info.biWidth;
  int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
  bool bottomUp = info.biHeight > 0;
  int bits = info.biBitCount;
  if (info.biCompression != BI_RGB && !(info.biCompression == BI_BITFIELDS && bits == 32)) return out;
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
    std::uint64_t paletteStart = sizeof file + static_cast<std::uint64_t>(info.biSize);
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

}  // namespace

Pixels decodePicture(const Bytes& bytes) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
    return decodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
  return {};
}

BitmapOwner makeAlphaBitmap(const Pixels& pixels) {
  if (pixels.empty()) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pixels.width;
  bi.bmiHeader.biHeight = -pixels.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return {};
  auto* dst = static_cast<std::uint32_t*>(bits);
  for (size_t i = 0; i < pixels.argb.size(); ++i) {
    std::uint32_t p = pixels.argb[i], a = p >> 24;
    std::uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
    dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  GdiFlush();
  return BitmapOwner(bitmap);
}

void drawAlphaBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
  if (!bitmap) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  MemoryDc memory(dc);
  SelectScope select(memory.get(), bitmap);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  if (width <= 0 || height <= 0) width = info.bmWidth, height = info.bmHeight;
  SetStretchBltMode(dc, HALFTONE);
  AlphaBlend(dc, x, y, width, height, memory.get(), 0, 0, info.bmWidth, info.bmHeight, blend);
}
