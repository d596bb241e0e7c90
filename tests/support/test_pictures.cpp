/*
 * Builds picture files byte by byte for the tests. bmpFile takes a form through layoutOf for its
 * header fields and masks, gathers a palette for forms of 8 bits or fewer, encodes the rows with
 * pixelData and hands all of it to assembleBmp. The hand-written run-length pictures and greyBmp
 * also call assembleBmp, with data of their own. PNGs are written chunk by chunk with zlib's
 * compression and CRC, and a whole TIFF comes from the GDI+ encoder through a memory stream.
 * writeSparseFile makes a large file by setting its end rather than writing its bytes.
 */
#include "tests/support/test_pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/handle_owner.h"
#include "platform/picture_decode.h"
#include "platform/wide.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Appends the lowest size bytes of value, least significant first, as BMP fields are stored:
// put(out, 0x1234, 2) adds 0x34 then 0x12; callers pass 2 or 4.
void put(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Appends all four bytes of value, most significant first, as PNG lengths, sizes and CRCs are
// stored.
void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The compression value written for AlphaBitfields32, the one form whose layout carries a fourth,
// alpha mask.
constexpr std::uint32_t kAlphaBitfields = 6;  // BI_ALPHABITFIELDS

// What assembleBmp needs of a form: the info header's size, the compression code, the bits per
// pixel and the channel masks that go between the header and the palette. The size is 40, or 12
// for the OS/2 header, which then gets 16-bit width and height and no compression field.
struct FormLayout {
  std::uint32_t headerSize, compression;
  int bits;
  std::vector<std::uint32_t> masks;  // after the header
};

// Masks are listed red, green, blue (then alpha), and they must agree with the packing in
// pixelData; Bitfields16, for instance, puts red in 0xF800, the top five of 16 bits. A value
// outside the enum gets an empty layout.
FormLayout layoutOf(BmpForm form) {
  switch (form) {
    case BmpForm::Rgb16:
      return {40, BI_RGB, 16, {}};
    case BmpForm::Bitfields16:
      return {40, BI_BITFIELDS, 16, {0xF800, 0x07E0, 0x001F}};
    case BmpForm::Bitfields16Bgr:
      return {40, BI_BITFIELDS, 16, {0x001F, 0x07E0, 0xF800}};
    case BmpForm::Rle8:
      return {40, BI_RLE8, 8, {}};
    case BmpForm::Rle4:
      return {40, BI_RLE4, 4, {}};
    case BmpForm::Os2Core24:
      return {12, BI_RGB, 24, {}};
    case BmpForm::Bitfields32Rgba:
      return {40, BI_BITFIELDS, 32, {0x000000FF, 0x0000FF00, 0x00FF0000}};
    case BmpForm::Bitfields32High:
      return {40, BI_BITFIELDS, 32, {0x0000FF00, 0x00FF0000, 0xFF000000}};
    case BmpForm::AlphaBitfields32:
      return {40, kAlphaBitfields, 32, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
  }
  return {};
}

// The rows bottom-up, as every form here stores them.
Bytes pixelData(BmpForm form, int width, int height, const PixelColour& colour,
                const std::vector<COLORREF>& palette) {
  // A colour's position in the palette; bmpFile built the palette from every pixel, so each colour
  // is found, and with at most 16 entries the index fits a nibble for Rle4.
  auto index = [&](COLORREF c) {
    return static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
  };
  Bytes data;
  // y runs from height - 1 down, so the picture's bottom row is written first, as the positive
  // height in the header declares.
  for (int y = height - 1; y >= 0; --y) {
    size_t rowStart = data.size();
    for (int x = 0; x < width; ++x) {
      COLORREF c = colour(x, y);
      // Each channel keeps only its top bits: in Rgb16 pure white packs as 31 << 10 | 31 << 5 | 31
      // = 0x7FFF, and in Bitfields16 pure red as 31 << 11 = 0xF800, matching the masks in
      // layoutOf; channels of 0 or 255 survive the cut to 5 or 6 bits exactly.
      std::uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
      switch (form) {
        case BmpForm::Rgb16:
          put(data, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), 2);
          break;
        case BmpForm::Bitfields16:
          put(data, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), 2);
          break;
        case BmpForm::Bitfields16Bgr:
          put(data, ((b >> 3) << 11) | ((g >> 2) << 5) | (r >> 3), 2);
          break;
        case BmpForm::Rle8:  // a run of one pixel each
          data.push_back(1);
          data.push_back(index(c));
          break;
        case BmpForm::Rle4:
          data.push_back(1);
          // The index is repeated in both nibbles, so whichever nibble is read for the single
          // pixel gives its colour.
          data.push_back(static_cast<std::uint8_t>(index(c) << 4 | index(c)));
          break;
        // Three bytes a pixel, blue first, so a row of width 3 holds 9 bytes and gets 3 bytes of
        // padding below.
        case BmpForm::Os2Core24:
          data.push_back(static_cast<std::uint8_t>(b));
          data.push_back(static_cast<std::uint8_t>(g));
          data.push_back(static_cast<std::uint8_t>(r));
          break;
        case BmpForm::Bitfields32Rgba:
          put(data, r | (g << 8) | (b << 16), 4);
          break;
        case BmpForm::Bitfields32High:
          // The channels sit in bytes 1 to 3 of the little-endian word and the lowest byte stays
          // 0, as the masks 0xFF00, 0xFF0000 and 0xFF000000 say.
          put(data, (r << 8) | (g << 16) | (b << 24), 4);
          break;
        case BmpForm::AlphaBitfields32:
          // Alpha 0xFF in the top byte makes every pixel opaque through the fourth mask.
          put(data, 0xFF000000u | (r << 16) | (g << 8) | b, 4);
          break;
      }
    }
    // Run-length rows carry no padding; each ends with the escape 0, 0, and after the last row the
    // escape 0, 1 ends the picture.
    if (form == BmpForm::Rle8 || form == BmpForm::Rle4) {
      data.push_back(0);  // end of the row
      data.push_back(0);
    } else {
      while ((data.size() - rowStart) % 4) data.push_back(0);
    }
  }
  if (form == BmpForm::Rle8 || form == BmpForm::Rle4) {
    data.push_back(0);  // end of the picture
    data.push_back(1);
  }
  return data;
}

// Declared here so that bmpFile can use it; its definition follows in this same unnamed namespace.
Bytes assembleBmp(const FormLayout& layout, int width, int height, const std::vector<COLORREF>& palette,
                  const Bytes& data);

}  // namespace

// Names a form for test failure messages; a value outside the enum gives "?".
const char* bmpFormName(BmpForm form) {
  switch (form) {
    case BmpForm::Rgb16:
      return "16-bit";
    case BmpForm::Bitfields16:
      return "16-bit 5-6-5 bit fields";
    case BmpForm::Bitfields16Bgr:
      return "16-bit 5-6-5 bit fields, blue highest";
    case BmpForm::Rle8:
      return "run-length 8-bit";
    case BmpForm::Rle4:
      return "run-length 4-bit";
    case BmpForm::Os2Core24:
      return "OS/2 24-bit";
    case BmpForm::Bitfields32Rgba:
      return "32-bit bit fields, red lowest";
    case BmpForm::Bitfields32High:
      return "32-bit bit fields in the highest bytes";
    case BmpForm::AlphaBitfields32:
      return "32-bit alpha bit fields";
  }
  return "?";
}

// Only forms of 8 bits or fewer get a palette, in the order colours first appear scanning from y =
// 0. colour is called twice for each new colour, so it must return the same value each time. More
// than 16 colours records a failure, but the file is still built.
Bytes bmpFile(BmpForm form, int width, int height, const PixelColour& colour) {
  FormLayout layout = layoutOf(form);
  std::vector<COLORREF> palette;
  if (layout.bits <= 8) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (std::find(palette.begin(), palette.end(), colour(x, y)) == palette.end()) palette.push_back(colour(x, y));
    EXPECT_LE(palette.size(), 16u) << "too many colours for " << bmpFormName(form);
  }
  return assembleBmp(layout, width, height, palette, pixelData(form, width, height, colour, palette));
}

namespace {

// Writes the 14-byte file header, the info header, the masks, the palette as blue, green, red, 0
// entries, and then the pixel data. offset counts everything before the data: Bitfields16 gives 14
// + 40 + 4 × 3 = 66, a two-colour Rle4 picture 14 + 40 + 4 × 2 = 62, and the OS/2 form 14 + 12 =
// 26.
Bytes assembleBmp(const FormLayout& layout, int width, int height, const std::vector<COLORREF>& palette,
                  const Bytes& data) {
  std::uint32_t offset = 14 + layout.headerSize + 4 * static_cast<std::uint32_t>(layout.masks.size() + palette.size());
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  // The file size is everything before the pixel data plus the data itself; the four zero bytes
  // after it are the reserved fields.
  put(out, offset + static_cast<std::uint32_t>(data.size()), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  put(out, layout.headerSize, 4);
  // The 12-byte OS/2 header has 16-bit width and height and ends after the bit count. The 40-byte
  // header goes on with compression, image size, the two resolution fields, colours used and
  // colours important.
  if (layout.headerSize == 12) {
    put(out, static_cast<std::uint32_t>(width), 2);
    put(out, static_cast<std::uint32_t>(height), 2);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(layout.bits), 2);
  } else {
    put(out, static_cast<std::uint32_t>(width), 4);
    put(out, static_cast<std::uint32_t>(height), 4);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(layout.bits), 2);
    put(out, layout.compression, 4);
    // The image size is the real length of the data, so for run-length forms it is the encoded
    // byte count.
    put(out, static_cast<std::uint32_t>(data.size()), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    // Colours used is the palette's length, zero for forms without one.
    put(out, static_cast<std::uint32_t>(palette.size()), 4);
    put(out, 0, 4);
  }
  for (std::uint32_t mask : layout.masks) put(out, mask, 4);
  for (COLORREF c : palette) put(out, GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

// Hand-written run-length codes, since pixelData only writes runs of one. Stored bottom row first,
// the 12-pixel run fills row y = 3 of runLengthGapsColour and the three literal pixels give x 0 to
// 2 of y = 2. The move of two right puts the two-pixel run at x 2 and 3 of y = 1, and the move of
// one right and one up puts the last pixel at x 5 of y = 0.
Bytes runLengthGapsBmp(bool fourBits) {
  const std::uint8_t red = fourBits ? 0x11 : 1;  // both pixels of a 4-bit pair
  Bytes data = {
      12, red, 0, 0,                                                // a run past the row's end
      0, 3, red, static_cast<std::uint8_t>(fourBits ? 0x10 : red),  // three pixels as they are
  };
  // An 8-bit literal of three pixels takes three bytes, so one byte of padding follows; the 4-bit
  // literal's two bytes are already even.
  if (!fourBits) data.insert(data.end(), {red, 0});                 // and the pad to a 16-bit word
  data.insert(data.end(), {0, 0,                                    // the rest of the row left out
                           0, 2, 2, 0, 2, red,                      // two pixels further right
                           0, 2, 1, 1, 1, red,                      // on, up a row, one more
                           0, 1});                                  // the rest of the picture left out
  // The palette is passed in directly: index 0 is green and index 1 red, so pixels the codes skip
  // must show black rather than green.
  return assembleBmp({40, fourBits ? static_cast<std::uint32_t>(BI_RLE4) : BI_RLE8, fourBits ? 4 : 8, {}}, 8, 4,
                     {RGB(0, 255, 0), RGB(255, 0, 0)}, data);
}

// True for exactly the pixels the codes above set; every other pixel is left out and expected
// black.
COLORREF runLengthGapsColour(int x, int y) {
  bool set = y == 3 || (y == 2 && x < 3) || (y == 1 && (x == 2 || x == 3)) || (y == 0 && x == 5);
  return set ? RGB(255, 0, 0) : RGB(0, 0, 0);
}

// Stored bottom row first. y = 2 gets red from x = 1 to 7 by a run that ends exactly at the row's
// end. y = 1 gets nine literal pixels from x = 2: six land (blue, red, green, blue, red, green)
// and three are dropped. y = 0 gets five red, then a 255-pixel run of which x 5 to 7 land, then a
// run wholly past the end.
Bytes runLengthRowEndsBmp(bool fourBits) {
  // The palette: green, red, blue.
  const std::uint8_t red = fourBits ? 0x11 : 1, blueGreen = fourBits ? 0x20 : 2;
  Bytes data = {0, 2, 1, 0,  // the bottom row (stored first) from x = 1
                7, red,      // a run to the row's very end
                0, 0,
                0, 2, 2, 0,  // the middle row from x = 2
                0, 9};       // nine pixels as they are, the last three past the end
  // Both lists hold the same nine indices 2, 1, 0, 2, 1, 0, 1, 1, 1. The 4-bit list packs them two
  // to a byte into five bytes plus one of padding, and the 8-bit list takes nine bytes plus one,
  // so each literal ends on a 16-bit boundary.
  if (fourBits)
    data.insert(data.end(), {0x21, 0x02, 0x10, 0x11, 0x10, 0});
  else
    data.insert(data.end(), {2, 1, 0, 2, 1, 0, 1, 1, 1, 0});
  data.insert(data.end(), {0, 0,
                           5, red,          // the top row
                           255, blueGreen,  // three pixels of 255 within the row
                           4, red,          // wholly past its end
                           0, 1});
  return assembleBmp({40, fourBits ? static_cast<std::uint32_t>(BI_RLE4) : BI_RLE8, fourBits ? 4 : 8, {}}, 8, 3,
                     {RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)}, data);
}

// Rows are counted from the top here, so y = 2 is the row stored first. In 4-bit form the run byte
// 0x20 alternates indices 2 and 0, so x = 5, 6, 7 of the top row read blue, green, blue; the 8-bit
// byte 2 repeats blue.
PixelColour runLengthRowEndsColour(bool fourBits) {
  return [fourBits](int x, int y) {
    constexpr COLORREF kR = RGB(255, 0, 0), kG = RGB(0, 255, 0), kB = RGB(0, 0, 255), kUnset = RGB(0, 0, 0);
    static constexpr COLORREF kMiddle[8] = {kUnset, kUnset, kB, kR, kG, kB, kR, kG};
    if (y == 2) return x == 0 ? kUnset : kR;
    if (y == 1) return kMiddle[x];
    if (x < 5) return kR;
    return fourBits && x == 6 ? kG : kB;
  };
}

Bytes greyBmp(int width, int height) {
  // The headers of a picture without rows, then the rows added in place: a
  // picture of some hundred MB is never held twice.
  const std::uint32_t rowsSize = static_cast<std::uint32_t>((static_cast<size_t>(width) * 3 + 3) / 4 * 4 * height);
  // Rows are padded to 4 bytes: width 5 gives 15 bytes a row rounded to 16, and 64 x 48 gives 192
  // × 48 = 9216 bytes of rows. The headers come from assembleBmp with no data, so its size fields
  // count no rows until they are patched below.
  Bytes bmp = assembleBmp({40, BI_RGB, 24, {}}, width, height, {}, {});
  auto setField = [&](size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Byte 2 holds the file size and byte 34 (14 + 20) the info header's image size; both are
  // rewritten to count the rows added next.
  setField(2, static_cast<std::uint32_t>(bmp.size()) + rowsSize);  // the file's size
  setField(34, rowsSize);                                          // the rows' size
  // Grows the vector in place and fills every row byte, padding included, with 0x80.
  bmp.resize(bmp.size() + rowsSize, 0x80);
  return bmp;
}

// Only the data-offset field at bytes 10 to 13 changes; the rows stay right after the 54 bytes of
// headers, so any other offset points away from them. For 64 x 48 the file is 54 + 9216 = 9270
// bytes.
Bytes bmpWithPixelDataAt(std::uint32_t offset) {
  Bytes bmp = greyBmp(64, 48);
  for (int i = 0; i < 4; ++i) bmp[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return bmp;
}

namespace {

// A PNG chunk is the body's length big-endian, the four type letters, the body, and a zlib CRC-32
// taken over type and body but not the length; type must hold at least four characters.
void putChunk(Bytes& out, const char* type, const Bytes& body) {
  putBigEndian(out, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  putBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A one-bit palette PNG whose header says width x height and whose data holds
// `rows` rows of the palette's second colour.
Bytes bilevelPng(int width, int height, int rows, COLORREF colour) {
  size_t rowBytes = 1 + (static_cast<size_t>(width) + 7) / 8;  // the filter byte, then the bits
  // Filling with 0xFF makes every pixel palette index 1, and so are the pad bits past width in a
  // row's last byte; width 9000 gives 1 + 1125 = 1126 bytes a row.
  Bytes raw(rowBytes * rows, 0xFF);
  for (int y = 0; y < rows; ++y) raw[y * rowBytes] = 0;  // no filter
  // compressBound sizes the buffer for any input; compress2 at level 9 then sets packedSize to the
  // bytes it used, and the buffer is cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  EXPECT_EQ(compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  packed.resize(packedSize);
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  putBigEndian(header, static_cast<std::uint32_t>(width));
  putBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {1, 3, 0, 0, 0});  // one bit of palette, no interlacing
  putChunk(out, "IHDR", header);
  // Entry 0 is black and no pixel uses it; entry 1 is the requested colour.
  putChunk(out, "PLTE", {0, 0, 0, GetRValue(colour), GetGValue(colour), GetBValue(colour)});
  // For pngClaiming the data holds one row whatever height the header claims, so a decoder finds
  // it short.
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace

Bytes pngClaiming(int width, int height) { return bilevelPng(width, height, 1, RGB(255, 255, 255)); }

// rows equals height here, so the data is complete.
Bytes oneColourPng(int width, int height, COLORREF colour) { return bilevelPng(width, height, height, colour); }

// Records a failure and returns empty when GDI+ gives no bitmap, no TIFF encoder or no stream.
Bytes tiffFile(int width, int height, COLORREF colour) {
  ensureGdiplus();
  GpBitmap* made = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &made), Ok);
  if (!made) return {};
  // Each pixel is set as opaque ARGB, with red in bits 16 to 23, built from the COLORREF's
  // separate channels.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      GdipBitmapSetPixel(made, x, y, 0xFF000000u | GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
  // The first call gives the number of encoders and the byte size of their table, including the
  // strings the entries point into, so one buffer holds both and the ImageCodecInfo entries start
  // at its front.
  UINT count = 0, size = 0;
  GdipGetImageEncodersSize(&count, &size);
  std::vector<std::uint8_t> buffer(size);
  auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  GdipGetImageEncoders(count, size, encoders);
  const ImageCodecInfo* tiff = nullptr;
  // The TIFF encoder is picked by its format id; if several match, the last one wins.
  for (UINT i = 0; i < count; ++i)
    if (encoders[i].FormatID == ImageFormatTIFF) tiff = &encoders[i];
  Bytes out;
  IStream* stream = nullptr;
  // TRUE lets the stream free its memory on Release.
  if (tiff && CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK) {
    if (GdipSaveImageToStream(made, stream, &tiff->Clsid, nullptr) == Ok) {
      STATSTG stat{};
      // Writing leaves the stream's position at its end, so the size comes from Stat and the read
      // starts after seeking back to 0.
      stream->Stat(&stat, STATFLAG_NONAME);
      out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
      LARGE_INTEGER start{};
      stream->Seek(start, STREAM_SEEK_SET, nullptr);
      ULONG got = 0;
      stream->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    }
    stream->Release();
  }
  GdipDisposeImage(made);
  EXPECT_FALSE(out.empty()) << "no TIFF from GDI+";
  return out;
}

// A little-endian TIFF header pointing to a directory at byte 8, then bytes from a linear
// congruential step (state × 1664525 + 1013904223, mod 2^32, keeping the top byte) until the file
// is 2008 bytes. The fixed seed makes every call return the same bytes.
Bytes damagedTiff() {
  Bytes out{'I', 'I', '*', 0, 8, 0, 0, 0};
  std::uint32_t state = 20240611;
  while (out.size() < 2008) {
    state = state * 1664525u + 1013904223u;
    out.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return out;
}

// CREATE_ALWAYS empties any existing file. After the start bytes the pointer moves to size and
// SetEndOfFile sets the end there, so no zeros are written here; a size below start.size() cuts
// the file back instead. A failing ASSERT returns early, and OwnedHandle closes the file on every
// path.
void writeSparseFile(const std::string& path, const Bytes& start, long long size) {
  OwnedHandle f{CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr)};
  ASSERT_TRUE(f) << path;
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(f.get(), start.data(), static_cast<DWORD>(start.size()), &put, nullptr));
  LARGE_INTEGER end{};
  end.QuadPart = size;
  ASSERT_TRUE(SetFilePointerEx(f.get(), end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(f.get()));
}
