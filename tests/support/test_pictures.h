// Picture files that the tests build byte by byte: BMPs of the forms that
// GDI+ reads beside the plain ones, a PNG of many pixels in a few kilobytes,
// TIFFs whole and damaged, and a file of more bytes than any file is read up
// to that takes next to no room on disk.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/bytes.h"

using PixelColour = std::function<COLORREF(int x, int y)>;

// The BMP forms beside the plain ones of 1 to 8, 24 and 32 bits.
enum class BmpForm {
  Rgb16,             // 16 bits, 5 each, no compression
  Bitfields16,       // 16 bits in 5-6-5 bit fields
  Bitfields16Bgr,    // 16 bits in 5-6-5 bit fields, blue in the highest bits
  Rle8,              // run-length 8-bit palette
  Rle4,              // run-length 4-bit palette
  Os2Core24,         // the 12-byte OS/2 header, 24 bits
  Bitfields32Rgba,   // 32-bit bit fields with red in the lowest byte
  Bitfields32High,   // 32-bit bit fields in the three highest bytes, blue highest
  AlphaBitfields32,  // 32-bit alpha bit fields, every pixel opaque
};
inline constexpr BmpForm kEveryBmpForm[] = {
    BmpForm::Rgb16,     BmpForm::Bitfields16,     BmpForm::Bitfields16Bgr, BmpForm::Rle8,           BmpForm::Rle4,
    BmpForm::Os2Core24, BmpForm::Bitfields32Rgba, BmpForm::Bitfields32High, BmpForm::AlphaBitfields32};
const char* bmpFormName(BmpForm form);
// A BMP of that form, each pixel its colour. Colours should be exact in every
// form (each channel 0 or 255), and the palette forms take at most 16.
Bytes bmpFile(BmpForm form, int width, int height, const PixelColour& colour);

// An 8 x 4 run-length BMP (8-bit, or 4-bit when fourBits) of runs that pass
// the end of their row and of moves and ends of rows and of the picture that
// leave pixels out, and runLengthGapsColour, what each pixel shows: opaque
// black where the runs leave it out (not the palette's first colour, green).
Bytes runLengthGapsBmp(bool fourBits);
COLORREF runLengthGapsColour(int x, int y);

// An 8 x 3 run-length BMP whose runs end at, cross and lie wholly past the
// end of their row (one of 255 pixels among them), and runs of pixels as
// they are that cross it, each followed by more codes; and what each of its
// pixels shows (a 4-bit run alternates two colours where 8 bits repeat one).
Bytes runLengthRowEndsBmp(bool fourBits);
PixelColour runLengthRowEndsColour(bool fourBits);

// A 24-bit BMP of width x height, every byte of its rows 0x80 (grey).
Bytes greyBmp(int width, int height);
// A 64 x 48 greyBmp whose header puts its pixel data at byte `offset`.
Bytes bmpWithPixelDataAt(std::uint32_t offset);

// A PNG whose header claims width x height, with the data of one row.
Bytes pngClaiming(int width, int height);

// A PNG of one colour in a palette of one bit per pixel: 9000 x 9000 of it
// takes a few kilobytes, and GDI+ holds it in about 10 MB.
Bytes oneColourPng(int width, int height, COLORREF colour);

// A TIFF of one colour, encoded by GDI+.
Bytes tiffFile(int width, int height, COLORREF colour);
// "II*\0", a first directory at byte 8 whose entries are nonsense, and 2000
// bytes of a fixed pseudo-random sequence.
Bytes damagedTiff();

// Creates path holding these bytes and then zeros up to size bytes in all,
// without writing the zeros: the disk holds little more than the bytes.
void writeSparseFile(const std::string& path, const Bytes& start, long long size);
