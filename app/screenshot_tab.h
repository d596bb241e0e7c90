// The fifth tab, "抓图抓色": one picture (a screenshot of the selected device
// or a picture file), read pixel by pixel under the mouse with a magnifier,
// double-click points summed up for the clipboard, saved byte for byte, and
// dragged inside its scrolling frame with Ctrl held down. Everything here runs
// on the user-interface thread; the screenshot runs adb on it too.
//
// The picture is held twice: 图片框1 shows the picture bytes, and
// pictureImage decodes the same bytes for pixel colours and the size. Both
// decode only what isDecodablePicture lets through (PNG, JPEG and BMP of a
// bounded size), so the box, the readings and the size agree: anything else
// shows and reads as nothing. An opened file of another kind, or too large
// to read, is unreadable. The magnifier reads what 图片框1 shows, from the
// canvas the box paints from.
// Its handlers are declared in app/main_window_events.h.
#pragma once

#include <windows.h>

#include "platform/gdi_owner.h"

struct PicturePoint {
  int x = 0, y = 0;
};

// Canvases of 图片框1 and 图片框2 (owned by the boxes; nullptr before the
// first set-up) and the memory DC of the snapshots (owned here).
extern HDC pictureDc;
extern HDC magnifierDc;
extern MemoryDcOwner memoryDc;
extern int pictureWidth, pictureHeight;
// 1 only inside takeScreenshot.
extern int screenshotBusy;
// Where a drag was grabbed, in 图片框1's client pixels.
extern int dragStartX, dragStartY;
// The previous and the last double-click points.
extern PicturePoint startPoint, endPoint;

// The path the screenshot button pulls to and reads back.
inline constexpr char kScreenshotPath[] = "C:\\Windows\\ioio.png";

// One screenshot of devices entry deviceIndex into the tab; ignored while one
// is under way. A failure leaves the tab as it was.
void takeScreenshot(int deviceIndex);
// Lets go of the device contexts, disposes pictureImage and sets the tools up
// again for the picture now in 图片框1.
void reloadPictureTools();
void releasePictureDcs();
void setupPictureTools();
// The magnifier around (x, y) of the picture.
void refreshMagnifier(int x = 0, int y = 0);
// 编辑框EX4 := the seven-line summary of the readings.
void updateInfoText();
