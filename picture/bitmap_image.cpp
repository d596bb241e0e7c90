/*
 * Wraps one GDI+ picture handle together with what it needs: the GDI+ startup token of this
 * object, a memory stream the picture keeps reading from, a cached HBITMAP and the encoded bytes
 * of the last file load or store. Every load and blank creation calls dispose first, so an object
 * holds at most one picture, and its stream lives exactly as long as the handle. Saving picks an
 * encoder by matching the format GUID text against the platform's encoder list. Colours convert
 * between 0x00BBGGRR integers and ARGB.
 */
#include "picture/bitmap_image.h"

#include <memory>

#include "picture/code_page_converter.h"
#include "platform/files.h"
#include "platform/wide.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

GpBitmap* asBitmap(GpImage* image) { return static_cast<GpBitmap*>(image); }

}  // namespace

BitmapImage::BitmapImage() { initBitmapImage(); }

BitmapImage::~BitmapImage() { destroyBitmapImage(); }

void BitmapImage::initBitmapImage() {
  // GDI+ is started at most once per object; a failed start leaves gdiplusStarted false.
  if (gdiplusStarted) return;
  GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (GdiplusStartup(&token, &input, nullptr) == Ok) {
    gdiplusToken = token;
    gdiplusStarted = true;
  }
}

void BitmapImage::destroyBitmapImage() {
  // The picture is released before GdiplusShutdown, since GDI+ objects must go before the library
  // does.
  BitmapImage::dispose();
  if (hbitmap) {
    DeleteObject(hbitmap);
    hbitmap = nullptr;
  }
  if (gdiplusStarted) {
    GdiplusShutdown(gdiplusToken);
    gdiplusStarted = false;
    gdiplusToken = 0;
  }
}

// On failure `clone` keeps its value; on success the caller owns the copy and must dispose it.
bool BitmapImage::cloneImage(GpImage*& clone) {
  if (!imageHandle) return false;
  GpImage* copy = nullptr;
  if (GdipCloneImage(imageHandle, &copy) != Ok || !copy) return false;
  clone = copy;
  return true;
}

void BitmapImage::setHandle(GpImage* handle) { imageHandle = handle; }

bool BitmapImage::loadFromFile(std::string_view path) {
  // Released first: the platform keeps a loaded file open until its picture goes.
  dispose();
  std::wstring wide = toWide(path);
  // The file's bytes are kept in encodedBytes even when GDI+ then fails to open the picture.
  encodedBytes = wide.empty() ? Bytes{} : readWholeFile(path);
  if (path.empty()) return false;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromFile(wide.c_str(), &bitmap) != Ok || !bitmap) return false;
  imageHandle = bitmap;
  return true;
}

bool BitmapImage::loadFromBytes(const Bytes& bytes) {
  dispose();
  // Owned by `source` until success; on any failure it is destroyed on return and the stream with
  // it.
  auto source = std::make_unique<MemoryStream>();
  IStream* stream = source->createStream(bytes);
  if (!stream) return false;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromStream(stream, &bitmap) != Ok || !bitmap) return false;
  imageHandle = bitmap;
  // The picture reads its pixels through the stream for as long as it lives.
  imageStream = std::move(source);
  return true;
}

bool BitmapImage::createBlank(int width, int height, int pixelFormat) {
  dispose();
  GpBitmap* bitmap = nullptr;
  // Stride 0 with no pixel buffer lets GDI+ allocate the pixels; pixelFormat must be a GDI+
  // PixelFormat value.
  if (GdipCreateBitmapFromScan0(width, height, 0, static_cast<PixelFormat>(pixelFormat), nullptr,
                                &bitmap) != Ok ||
      !bitmap)
    return false;
  imageHandle = bitmap;
  return true;
}

// The cached HBITMAP is not touched here; it lives until replaced or the object is destroyed.
void BitmapImage::dispose() {
  if (imageHandle) {
    GdipDisposeImage(imageHandle);
    imageHandle = nullptr;
  }
  imageStream.reset();
}

BitmapImage::GpImage* BitmapImage::getHandle() { return imageHandle; }

void BitmapImage::replaceHbitmap(Argb background) {
  if (!imageHandle) return;
  HBITMAP made = nullptr;
  // A new HBITMAP is made each call, with `background` filling transparent pixels; on failure the
  // previous one stays cached.
  if (GdipCreateHBITMAPFromBitmap(asBitmap(imageHandle), &made, background) != Ok || !made) return;
  if (hbitmap) DeleteObject(hbitmap);
  hbitmap = made;
}

HBITMAP BitmapImage::getHbitmap(Argb background) {
  // The returned HBITMAP stays owned by this object and is deleted by the next call.
  replaceHbitmap(background);
  return hbitmap;
}

int BitmapImage::getWidth() {
  UINT width = 0;
  if (!imageHandle || GdipGetImageWidth(imageHandle, &width) != Ok) return 0;
  return static_cast<int>(width);
}

int BitmapImage::getHeight() {
  UINT height = 0;
  if (!imageHandle || GdipGetImageHeight(imageHandle, &height) != Ok) return 0;
  return static_cast<int>(height);
}

int BitmapImage::getBitsPerPixel() {
  // Reads the depth from a freshly made HBITMAP, which also replaces the cached one.
  replaceHbitmap(0);
  if (!hbitmap) return 0;
  BITMAP description{};
  if (GetObjectA(hbitmap, sizeof description, &description) == 0) return 0;
  return description.bmBitsPixel;
}

bool BitmapImage::setPixelArgb(int x, int y, Argb argb) {
  return imageHandle && GdipBitmapSetPixel(asBitmap(imageHandle), x, y, argb) == Ok;
}

bool BitmapImage::setPixel(int x, int y, int colour) {
  // `colour` is 0x00BBGGRR and the pixel is set fully opaque.
  return imageHandle && GdipBitmapSetPixel(asBitmap(imageHandle), x, y, argbFromColor(colour, 255)) == Ok;
}

BitmapImage::Argb BitmapImage::getPixelArgb(int x, int y) {
  ARGB argb = 0;
  if (!imageHandle || GdipBitmapGetPixel(asBitmap(imageHandle), x, y, &argb) != Ok) return 0;
  return argb;
}

int BitmapImage::getPixel(int x, int y, int* alpha) { return colorFromArgb(getPixelArgb(x, y), alpha); }

std::string BitmapImage::getRawFormat() {
  GUID format{};
  if (imageHandle && GdipGetImageRawFormat(imageHandle, &format) != Ok) format = GUID{};
  return guidToText(format);
}

bool BitmapImage::saveToFile(std::string_view path, std::optional<std::string_view> format) {
  if (!imageHandle) return false;
  // Without a format the picture's own raw format is used, so a loaded picture is saved in its
  // kind.
  std::string encoder = findEncoderClsid(format ? std::string(*format) : getRawFormat());
  // Without an encoder the platform still creates the file, cutting an
  // existing one to nothing: refuse before it is asked.
  if (encoder.empty()) return false;
  CLSID clsid = clsidFromText(encoder);
  std::wstring wide = toWide(path);
  return GdipSaveImageToFile(imageHandle, wide.c_str(), &clsid, nullptr) == Ok;
}

Bytes BitmapImage::saveToBytes(std::optional<std::string_view> format) {
  if (!imageHandle) return {};
  std::string encoder = findEncoderClsid(format ? std::string(*format) : getRawFormat());
  if (encoder.empty()) return {};
  CLSID clsid = clsidFromText(encoder);
  MemoryStream target;
  IStream* stream = target.createStream();
  if (!stream) return {};
  // What a failed encoder wrote is no picture.
  if (GdipSaveImageToStream(imageHandle, stream, &clsid, nullptr) != Ok) return {};
  return target.getBytes();
}

std::string BitmapImage::findEncoderClsid(std::string_view format) {
  UINT count = 0, size = 0;
  if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0) return "";
  // The buffer must hold at least `count` records, or indexing them below would run past it.
  if (size < count * sizeof(ImageCodecInfo)) return "";
  // The platform writes the records first and their strings after them.
  size_t records = (size + sizeof(ImageCodecInfo) - 1) / sizeof(ImageCodecInfo);
  auto encoders = std::make_unique<ImageCodecInfo[]>(records);
  if (GdipGetImageEncoders(count, size, encoders.get()) != Ok) return "";
  for (UINT i = 0; i < count; ++i)
    if (guidToText(encoders[i].FormatID) == format) return guidToText(encoders[i].Clsid);
  return "";
}

BitmapImage::Argb BitmapImage::argbFromColor(int colour, int alpha) {
  Argb c = static_cast<Argb>(colour);
  // For example colour 0x00332211 with alpha 255 gives 0xFF112233.
  Argb red = c & 255, green = (c >> 8) & 255, blue = (c >> 16) & 255;
  return (static_cast<Argb>(alpha) << 24) | (red << 16) | (green << 8) | blue;
}

int BitmapImage::colorFromArgb(Argb argb, int* alpha) {
  // The inverse of argbFromColor: 0xFF112233 gives 0x00332211 and alpha 255.
  Argb red = (argb >> 16) & 255, green = (argb >> 8) & 255, blue = argb & 255;
  if (alpha) *alpha = static_cast<int>(argb >> 24);
  return static_cast<int>(red | (green << 8) | (blue << 16));
}

std::string BitmapImage::guidToText(const GUID& guid) {
  // 39 wide characters: the 38 of a braced GUID plus the terminator.
  Bytes buffer(78, 0);
  StringFromGUID2(guid, reinterpret_cast<LPOLESTR>(buffer.data()), 39);
  return CodePageConverter().wideToText(buffer);
}

GUID BitmapImage::clsidFromText(std::string_view text) {
  GUID guid{};
  Bytes wide = CodePageConverter().textToWide(text);
  if (wide.empty() || CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.data()), &guid) != NOERROR)
    return GUID{};
  return guid;
}

void BitmapImage::adoptPictureOf(BitmapImage& result) {
  dispose();
  // The handle and its stream move over together; `result` keeps its HBITMAP and encoded bytes but
  // no picture.
  imageHandle = result.imageHandle;
  imageStream = std::move(result.imageStream);
  result.imageHandle = nullptr;
}

Bytes BitmapImage::takePictureOf(BitmapImage& result, std::string_view rawFormat) {
  adoptPictureOf(result);
  // The adopted picture is encoded again in `rawFormat`; the result is empty when no encoder
  // matches.
  return storeEncoded(rawFormat);
}

Bytes BitmapImage::storeEncoded(std::string_view rawFormat) {
  // A failed encode leaves encodedBytes empty rather than keeping the old bytes.
  encodedBytes = saveToBytes(rawFormat);
  return encodedBytes;
}
