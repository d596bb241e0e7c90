#include "picture/bitmap_image.h"

BitmapImage::BitmapImage() { initBitmapImage(); }
BitmapImage::~BitmapImage() { destroyBitmapImage(); }
bool BitmapImage::cloneImage(GpImage*& clone) { return false; }
void BitmapImage::setHandle(GpImage* handle) { imageHandle = handle; }
bool BitmapImage::loadFromFile(std::string_view) { return false; }
bool BitmapImage::loadFromBytes(const Bytes&) { return false; }
bool BitmapImage::createBlank(int, int, int) { return false; }
void BitmapImage::dispose() {}
BitmapImage::GpImage* BitmapImage::getHandle() { return imageHandle; }
HBITMAP BitmapImage::getHbitmap(Argb) { return hbitmap; }
int BitmapImage::getWidth() { return 0; }
int BitmapImage::getHeight() { return 0; }
int BitmapImage::getBitsPerPixel() { return 0; }
bool BitmapImage::setPixelArgb(int, int, Argb) { return false; }
bool BitmapImage::setPixel(int, int, int) { return false; }
BitmapImage::Argb BitmapImage::getPixelArgb(int, int) { return 0; }
int BitmapImage::getPixel(int, int, int* alpha) {
  if (alpha) *alpha = 0;
  return 0;
}
std::string BitmapImage::getRawFormat() { return "{00000000-0000-0000-0000-000000000000}"; }
bool BitmapImage::saveToFile(std::string_view, std::optional<std::string_view>) { return false; }
Bytes BitmapImage::saveToBytes(std::optional<std::string_view>) { return {}; }
std::string BitmapImage::findEncoderClsid(std::string_view) { return {}; }
void BitmapImage::initBitmapImage() {}
void BitmapImage::destroyBitmapImage() {}
BitmapImage::Argb BitmapImage::argbFromColor(int, int) { return 0; }
int BitmapImage::colorFromArgb(Argb, int* alpha) {
  if (alpha) *alpha = 0;
  return 0;
}
std::string BitmapImage::guidToText(const GUID&) { return {}; }
GUID BitmapImage::clsidFromText(std::string_view) { return GUID{}; }
Bytes BitmapImage::takePictureOf(BitmapImage&, std::string_view) { return {}; }
Bytes BitmapImage::storeEncoded(std::string_view) { return {}; }
void BitmapImage::replaceHbitmap(Argb) {}
