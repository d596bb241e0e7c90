// The application's global objects, made once at start and released at exit.
#pragma once

#include <string>
#include <string_view>

#include "platform/image_group.h"
#include "platform/ui_font.h"

class BitmapImage;

// The picture of the screenshot tab.
extern BitmapImage* pictureImage;
// The device-list state pictures: 1 online, 2 offline (when both files exist).
extern ImageGroup* stateImages;
extern UiFontPtr deviceListFont;
extern std::string* installCommandLine;

// Makes, in this order, pictureImage, devices, adbClient and stateImages.
void initGlobalObjects();
// initGlobalObjects, then codePageConverter.
void createGlobals();
// Releases pictureImage, devices, installCommandLine, adbClient,
// deviceListFont and stateImages, in this order.
void releaseGlobalObjects();
// releaseGlobalObjects, then codePageConverter.
void destroyGlobals();

// Called with each global's name as it goes, once its pointer is cleared and
// before its object is released; for tests of the order. Returns the watcher
// it replaces (none at start).
using GlobalReleaseWatcher = void (*)(std::string_view name);
GlobalReleaseWatcher setGlobalReleaseWatcher(GlobalReleaseWatcher watcher);
