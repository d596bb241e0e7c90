// BitmapImage holds one picture as a GDI+ bitmap: loading from picture-file
// bytes or a file, a blank picture, size, single pixels, the picture's own
// file format, saving, and the image transforms.
//
// Colours are packed 0x00BBGGRR ints (black 0, white 0xFFFFFF); GDI+ pixels
// are ARGB. Coordinates are 0-based; a read outside the picture yields 0 and a
// write outside it does nothing. Texts (paths, format identifiers) are
// code-page-936 byte strings; a format identifier is the 38-character
// upper-case GUID text, compared byte for byte.
//
// Every object starts GDI+ for itself on construction and shuts its own
// start-up down on destruction. The object owns its picture (and, for a
// picture decoded from bytes, the stream the picture reads its pixels from)
// and its last GDI bitmap; it cannot be copied.
//
// Every image transform that computes a new picture follows one protocol
// (transformPixels / transformByDrawing, picture/pixel_transform.h): a result
// object blank at the new size, filled from this picture, then handed over with
// takePictureOf, which re-encodes it in this picture's former raw format.
// In-place transforms end with `return storeEncoded(rawFormat);`.
//
// The order of the virtual operations below is fixed; new operations take
// their place in it, never at the end.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "picture/memory_stream.h"
#include "platform/array1.h"
#include "platform/bytes.h"

class BitmapImage {
 public:
  using GpImage = Gdiplus::GpImage;
  using Argb = std::uint32_t;

  static constexpr int pixelFormat32bppArgb = 0x26200A;

  BitmapImage();  // all fields empty, then initBitmapImage
  virtual ~BitmapImage();  // destroyBitmapImage, then encodedBytes freed
  BitmapImage(const BitmapImage&) = delete;  // two owners of one picture otherwise
  BitmapImage& operator=(const BitmapImage&) = delete;

  // A new GDI+ image equal to this one in `clone`; the caller owns it.
  virtual bool cloneImage(GpImage*& clone);
  // The object holds `handle` from now on; the picture held before is not released.
  virtual void setHandle(GpImage* handle);
  // encodedBytes := the file's content; the picture held before is released.
  virtual bool loadFromFile(std::string_view path);
  // PNG, JPEG, BMP or whatever GDI+ decodes; the picture held before is released.
  virtual bool loadFromBytes(const Bytes& bytes);
  // Every pixel 0 (transparent black); the picture held before is released.
  virtual bool createBlank(int width, int height, int pixelFormat = pixelFormat32bppArgb);
  virtual void dispose();
  virtual GpImage* getHandle();  // lent: the object still owns the picture
  // A GDI bitmap of the picture against `background`, kept in the object
  // (which deletes the one it held before): valid until the next getHbitmap or
  // getBitsPerPixel or the object's destruction. Without a picture, the one held.
  virtual HBITMAP getHbitmap(Argb background = 0);
  virtual int getWidth();
  virtual int getHeight();
  virtual int getBitsPerPixel();
  virtual bool setPixelArgb(int x, int y, Argb argb);
  virtual bool setPixel(int x, int y, int colour);  // stored fully opaque
  virtual Argb getPixelArgb(int x, int y);
  virtual int getPixel(int x, int y, int* alpha = nullptr);
  virtual std::string getRawFormat();  // the zero identifier without a picture
  // Left-out format: the picture's own. False, with nothing written, when the
  // format has no encoder.
  virtual bool saveToFile(std::string_view path, std::optional<std::string_view> format = std::nullopt);
  virtual Bytes saveToBytes(std::optional<std::string_view> format = std::nullopt);
  virtual std::string findEncoderClsid(std::string_view format);  // "" when none

  // Colour statistics and thresholds, the 3x3 median; filters; geometry.
  // Each transform returns the new picture encoded in the picture's former
  // raw format (empty when that has no encoder), as encodedBytes now hold it.
  virtual int averageColor(int& red, int& green, int& blue);
  virtual Bytes thresholdByAverage();
  virtual Bytes thresholdLocalMidrange();
  virtual Bytes thresholdGlobalMidrange();
  virtual Bytes crossEdges();
  virtual Bytes smoothVertical();
  virtual Bytes smoothHorizontal();
  virtual Bytes medianFilter();
  virtual Bytes gradientEdges();
  virtual Bytes grayscaleWeighted(double redWeight, double greenWeight);
  virtual Bytes grayscaleLuma();
  virtual Bytes spreadWhite();
  virtual Bytes spreadBlack();
  virtual Bytes spreadWhiteThenBlack();
  virtual Bytes spreadBlackThenWhite();
  virtual Bytes grayscaleAverage();
  virtual Bytes grayscaleMax();
  virtual Bytes grayscaleMin();
  virtual Bytes invertColors();
  // Left-out width and height: the picture's full size.
  virtual Bytes crop(int left = 0, int top = 0, std::optional<int> width = std::nullopt,
                     std::optional<int> height = std::nullopt);
  virtual Bytes flipHorizontal();
  virtual Bytes rotate180();
  virtual Bytes rotate270();
  virtual Bytes rotate90();
  virtual Bytes resize(int width, int height);
  // direction 1 shifts left (up), any other value right (down).
  virtual Bytes shiftHorizontal(int distance, int direction = 0);
  virtual Bytes shiftVertical(int distance, int direction = 0);
  virtual Bytes mirrorHorizontal();
  virtual Bytes rotateByAngle(int angle, int* newWidth = nullptr, int* newHeight = nullptr);
  virtual Bytes rotateWithMatrix(int angle);
  virtual Bytes blurByResampling(int level);
  virtual Bytes mirrorVertical();
  virtual Bytes threshold127();
  virtual Bytes threshold127Inverted();
  virtual Bytes thresholdAt(int threshold);
  virtual Bytes thresholdAtInverted(int threshold);

  // Run by the constructor and the destructor; a second call does nothing.
  void initBitmapImage();
  void destroyBitmapImage();

  const Bytes& heldEncodedBytes() const { return encodedBytes; }

  static Argb argbFromColor(int colour, int alpha);
  static int colorFromArgb(Argb argb, int* alpha = nullptr);
  static std::string guidToText(const GUID& guid);
  static GUID clsidFromText(std::string_view text);  // all zero for a text that is no GUID

  // Routines of the transforms that use no object.
  static int rgb(int red, int green, int blue);
  static void quickSort(Array1<int>& values, bool ascending = true);
  static int maxAfterSort(Array1<int>& values);
  static int minAfterSort(Array1<int>& values);
  static int medianAfterSort(Array1<int>& values);
  static void swapInts(int& a, int& b);
  static int xorInts(int a, int b);
  static int rotateMatrixAboutCenter(Gdiplus::GpMatrix* matrix, float angle, float centerX,
                                     float centerY, Gdiplus::GpMatrixOrder order);

 protected:
  // Hand-over of the transform protocol: this object's picture is released and
  // `result`'s picture becomes this object's own (result lets go of it, so its
  // destruction only shuts its GDI+ start-up down).
  void adoptPictureOf(BitmapImage& result);
  // adoptPictureOf, then storeEncoded(rawFormat).
  Bytes takePictureOf(BitmapImage& result, std::string_view rawFormat);
  // encodedBytes := saveToBytes(rawFormat); returns a copy.
  Bytes storeEncoded(std::string_view rawFormat);
  // The whole protocol, written out in picture/pixel_transform.h: a result
  // blank of blankSize(w, h), filled by draw(result) or pixel by pixel by
  // loops(in, out), then takePictureOf.
  template <class BlankSize, class Draw>
  Bytes transformByDrawing(BlankSize blankSize, Draw draw);
  template <class BlankSize, class Loops>
  Bytes transformPixels(BlankSize blankSize, Loops loops);

 private:
  void replaceHbitmap(Argb background);
  // The chained spreads: `first` here, then `second` on a picture decoded from
  // the bytes that came out, whose picture and bytes this object then takes.
  Bytes chainThroughBytes(Bytes (BitmapImage::*first)(), Bytes (BitmapImage::*second)());

  GpImage* imageHandle = nullptr;
  Bytes encodedBytes;
  HBITMAP hbitmap = nullptr;
  ULONG_PTR gdiplusToken = 0;

  bool gdiplusStarted = false;
  // The stream (and block) a picture made by loadFromBytes reads its pixels
  // through: it lives exactly as long as that picture.
  std::unique_ptr<MemoryStream> imageStream;
};
