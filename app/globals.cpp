#include "app/globals.h"

#include "app/device_state.h"
#include "bridge/adb_client.h"
#include "picture/bitmap_image.h"
#include "picture/code_page_converter.h"

BitmapImage* pictureImage = nullptr;
ImageGroup* stateImages = nullptr;
UiFontPtr deviceListFont;
std::string* installCommandLine = nullptr;

void initGlobalObjects() {
  pictureImage = new BitmapImage();  // starts GDI+ for itself
  devices = new DeviceTable();
  adbClient = new AdbClient();
  stateImages = new ImageGroup();
}

void createGlobals() {
  initGlobalObjects();
  codePageConverter = new CodePageConverter();
}

// Each pointer is cleared before its object goes, so a worker that still
// runs finds nothing rather than freed memory.
template <class T>
void release(T*& global) {
  T* object = global;
  global = nullptr;
  delete object;
}

void releaseGlobalObjects() {
  release(pictureImage);
  release(devices);
  release(installCommandLine);
  release(adbClient);
  deviceListFont.reset();
  release(stateImages);
}

void destroyGlobals() {
  releaseGlobalObjects();
  release(codePageConverter);
}
