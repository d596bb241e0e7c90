/*
 * Makes the program's global objects at start and releases them at exit. Each release clears the
 * global pointer first, then passes the global's name to any watcher, then deletes the object.
 * createGlobals and destroyGlobals wrap the inner pair, making codePageConverter last and
 * releasing it last.
 */
#include "app/globals.h"

#include <utility>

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

namespace {

GlobalReleaseWatcher releaseWatcher = nullptr;

// Without a watcher, releasing does nothing.
void releasing(std::string_view name) {
  if (releaseWatcher) releaseWatcher(name);
}

// Each pointer is cleared before its object goes, so a worker that still
// runs finds nothing rather than freed memory.
template <class T>
void release(std::string_view name, T*& global) {
  T* object = global;
  global = nullptr;
  releasing(name);
  delete object;
}

}  // namespace

GlobalReleaseWatcher setGlobalReleaseWatcher(GlobalReleaseWatcher watcher) {
  // Hands back the previous watcher, so a test can put it back when done.
  return std::exchange(releaseWatcher, watcher);
}

void releaseGlobalObjects() {
  release("pictureImage", pictureImage);
  release("devices", devices);
  release("installCommandLine", installCommandLine);
  release("adbClient", adbClient);
  // Moving the font out empties deviceListFont before the watcher hears its name, as release does
  // for the raw pointers; reset then drops this reference.
  UiFontPtr font = std::move(deviceListFont);
  releasing("deviceListFont");
  font.reset();
  release("stateImages", stateImages);
}

void destroyGlobals() {
  releaseGlobalObjects();
  release("codePageConverter", codePageConverter);
}
