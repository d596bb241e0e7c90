#include "app/screenshot_tab.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/magnifier.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "app/rw_lock.h"
#include "bridge/adb_client.h"
#include "bridge/common_routines.h"
#include "bridge/file_dialogs.h"
#include "picture/bitmap_image.h"
#include "platform/files.h"
#include "platform/picture_codecs.h"
#include "platform/picture_decode.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/ui.h"

HDC pictureDc = nullptr;
HDC magnifierDc = nullptr;
MemoryDcOwner memoryDc;
int pictureWidth = 0, pictureHeight = 0;
int screenshotBusy = 0;
int dragStartX = 0, dragStartY = 0;
PicturePoint startPoint, endPoint;

namespace {

constexpr char kPictureFilter[] = "图片文件 (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp";
constexpr int kScreenshotTab = 5;
constexpr int kCtrlOnly = 1;

ControlRef control(MainControl id) { return mainWindow[id]; }

std::string pointText(int x, int y) { return text::fromInt(x) + "," + text::fromInt(y); }

// A text write costs an edit box a fresh layout and paint; over the even
// areas of a screen most readings stay as they are from one move to the next.
void showReading(MainControl id, const std::string& reading) {
  ControlRef box = control(id);
  if (box.text() != reading) box.setText(reading);
}

// The device poller lists nothing while a file dialog is open.
void setPollPaused(int paused) {
  writeLock(deviceLock);
  pollPaused = paused;
  unlock(deviceLock);
}

// Shows new picture bytes in 图片框1 and sets the tools up for them.
void showPicture(Bytes bytes) {
  ControlRef picture = control(MainControl::图片框1);
  picture.setPicture(Bytes());
  // Handed over, not copied: a file of some hundred MiB is held once, by the
  // box, and the readings and the save read that one copy.
  picture.setPicture(std::make_shared<const Bytes>(std::move(bytes)));
  processPendingEvents();
  reloadPictureTools();
}

// The readings read the very pixels that the box shows, decoded by the same
// decoder: a BMP form that GDI+ reads otherwise (leaving the pixels of
// run-length gaps unset) or not at all (ending the program on some) reads as
// the box shows it.
void loadReadings(const Bytes& bytes) {
  using namespace Gdiplus;
  using namespace Gdiplus::DllExports;
  Pixels pixels = decodePictureFile(bytes);
  if (pixels.empty() || !pictureImage->createBlank(pixels.width, pixels.height)) return;
  auto* bitmap = static_cast<GpBitmap*>(pictureImage->getHandle());
  BitmapData data{};
  GpRect rect(0, 0, pixels.width, pixels.height);
  if (GdipBitmapLockBits(bitmap, &rect, ImageLockModeWrite, PixelFormat32bppARGB, &data) != Ok) {
    pictureImage->dispose();
    return;
  }
  for (int row = 0; row < pixels.height; ++row) {
    const std::uint32_t* from = pixels.argb.data() + static_cast<size_t>(row) * pixels.width;
    std::copy(from, from + pixels.width,
              reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(data.Scan0) +
                                               static_cast<ptrdiff_t>(row) * data.Stride));
  }
  GdipBitmapUnlockBits(bitmap, &data);
}

}  // namespace

void onScreenshotClicked() {
  if (!hasValidCurrentDevice()) return;
  takeScreenshot(currentDeviceIndex);
}

void takeScreenshot(int deviceIndex) {
  ControlRef button = control(MainControl::超级按钮EX1);
  button.setEnabled(false);
  // A click that reached us while adb runs: the screenshot under way enables
  // the button when it ends.
  if (screenshotBusy) return;
  screenshotBusy = 1;
  DevicePtr device = deviceAt(deviceIndex);
  std::string path = kScreenshotPath;
  Bytes bytes;
  bool taken = device && adbClient && adbClient->captureScreenToFile(*device, &path, true, &bytes);
  // A pulled file that cannot be read back is a failed screenshot as well:
  // the tab keeps the picture it had.
  if (taken && !bytes.empty()) showPicture(std::move(bytes));
  screenshotBusy = 0;
  button.setEnabled(true);
}

void onOpenPictureClicked() {
  setPollPaused(1);
  std::string chosen = openFileDialog(nullptr, std::nullopt, mainWindow.caption() + "  [添加图片]", kPictureFilter);
  setPollPaused(0);
  if (chosen.empty()) return;
  Bytes bytes = readWholeFile(chosen);
  // Whatever the name says, content of another kind than the dialog offers
  // is as unreadable as a file too large to hold.
  if (pictureFormat(bytes) == PictureFormat::None) bytes = Bytes();
  showPicture(std::move(bytes));
}

void onSavePictureClicked() {
  // Without a picture there is nothing to save, and a file picked in the
  // dialog would be cut to nothing.
  if (control(MainControl::图片框1).sharedPicture()->empty()) return;
  setPollPaused(1);
  std::string chosen =
      saveFileDialog(nullptr, std::nullopt, mainWindow.caption() + " [保存图片文件]", kPictureFilter);
  setPollPaused(0);
  if (chosen.empty()) return;
  // The bytes as they were last set (a picture opened while the dialog was
  // up counts), never decoded and encoded again.
  SharedBytes bytes = control(MainControl::图片框1).sharedPicture();
  if (bytes->empty()) return;
  // A file of that name is replaced only by a whole new one, never cut first.
  if (!replaceWholeFile(chosen, *bytes)) messageBox("保存失败：" + chosen, MB_OK | MB_ICONERROR, kProgramBoxTitle);
}

void onCopyInfoClicked() { setClipboardText(control(MainControl::编辑框EX4).text()); }

void reloadPictureTools() {
  releasePictureDcs();
  if (pictureImage) pictureImage->dispose();
  control(MainControl::标签_颜色).raiseFeedback(1, 0);
}

void releasePictureDcs() {
  memoryDc.reset();
  // The canvases belong to their picture boxes: only forgotten here.
  magnifierDc = nullptr;
  pictureDc = nullptr;
}

void onColorLabelFeedback(int, int) { setupPictureTools(); }

void setupPictureTools() {
  ControlRef picture = control(MainControl::图片框1);
  pictureDc = picture.canvas();
  magnifierDc = control(MainControl::图片框2).canvas();
  // Only what the box can show is read, so that the readings never tell of
  // a picture the box leaves blank, and no other kind of picture reaches
  // the system's decoders.
  if (pictureImage) loadReadings(*picture.sharedPicture());
  pictureWidth = pictureImage ? pictureImage->getWidth() : 0;
  pictureHeight = pictureImage ? pictureImage->getHeight() : 0;
  control(MainControl::标签_图片尺寸).setText(text::fromInt(pictureWidth) + "x" + text::fromInt(pictureHeight));
  // Also undoes any drag.
  picture.move(0, 0, pictureWidth, pictureHeight);
  if (pictureDc) memoryDc.reset(CreateCompatibleDC(pictureDc));
  // The first view: the square whose top-left corner is (5, 5).
  refreshMagnifier(15, 15);
}

void refreshMagnifier(int x, int y) {
  if (!magnifierDc) return;
  magnifyAround(magnifierDc, pictureDc, pictureWidth, pictureHeight, x, y, memoryDc.get());
  drawMagnifierGrid(0, magnifierDc);
  // Painted once the queue is empty: a burst of moves paints the last view only.
  control(MainControl::图片框2).invalidate();
}

void onPictureMouseMove(int x, int y, int) {
  ControlRef picture = control(MainControl::图片框1);
  if (picture.handPointer()) {
    int dx = x - dragStartX, dy = y - dragStartY;
    // The grab point stays where it was in the picture, so moving the picture
    // by the offsets brings it back under the cursor.
    if (dx != 0 && dy != 0) {
      ControlPlace place = picture.place();
      picture.move(place.x + dx, place.y + dy, place.width, place.height);
    }
    return;
  }
  showReading(MainControl::编辑框_当前坐标, pointText(x, y));
  int colour = pictureImage ? pictureImage->getPixel(x, y) : 0;
  int red = 0, green = 0, blue = 0;
  splitColor(colour, red, green, blue);
  showReading(MainControl::编辑框_RGB, text::fromInt(red) + "," + text::fromInt(green) + "," + text::fromInt(blue));
  showReading(MainControl::编辑框_当前颜色, text::fromInt(colour));
  showReading(MainControl::编辑框_颜色16, toHexText(static_cast<std::int64_t>(colour), true));
  ControlRef swatch = control(MainControl::标签_颜色);
  if (swatch.backColor() != static_cast<COLORREF>(colour)) swatch.setBackColor(static_cast<COLORREF>(colour));
  refreshMagnifier(x, y);
}

void onPictureMouseDown(int x, int y, int keys) {
  if (keys != kCtrlOnly) return;
  control(MainControl::图片框1).setHandPointer(true);
  dragStartX = x;
  dragStartY = y;
}

void onPictureMouseUp(int x, int y, int) {
  ControlRef picture = control(MainControl::图片框1);
  if (!picture.handPointer()) return;
  picture.setHandPointer(false);
  dragStartX = x;
  dragStartY = y;
}

void onPictureDoubleClicked(int x, int y, int) {
  startPoint = endPoint;
  endPoint = {x, y};
  control(MainControl::编辑框_起点坐标).setText(pointText(startPoint.x, startPoint.y));
  control(MainControl::编辑框_终点坐标).setText(pointText(endPoint.x, endPoint.y));
  updateInfoText();
}

void updateInfoText() {
  struct Line {
    const char* label;
    MainControl source;
  };
  static constexpr Line kLines[] = {
      {"RGB：", MainControl::编辑框_RGB},           {"当前颜色：", MainControl::编辑框_当前颜色},
      {"颜色16进制：", MainControl::编辑框_颜色16}, {"当前坐标：", MainControl::编辑框_当前坐标},
      {"起点坐标：", MainControl::编辑框_起点坐标}, {"终点坐标：", MainControl::编辑框_终点坐标},
      {"图片尺寸：", MainControl::标签_图片尺寸},
  };
  std::string summary;
  for (const Line& line : kLines) summary += std::string(line.label) + "\t" + control(line.source).text() + "\r\n";
  control(MainControl::编辑框EX4).setText(summary);
}

// The about-to-change event still sees the old tab and the changed event the
// new one: the tools show exactly while the screenshot tab is current.
void onTabChanged() {
  static constexpr MainControl kTools[] = {MainControl::图片框2, MainControl::图片框1, MainControl::标签_颜色,
                                           MainControl::MDI窗口1};
  bool shown = control(MainControl::选择夹EX1).currentTab() == kScreenshotTab;
  for (MainControl tool : kTools) control(tool).setVisible(shown);
  if (shown) refreshMagnifier();
}

void onTabChanging(int) { onTabChanged(); }

void embedPictureInMdi(HWND child) {
  control(MainControl::MDI窗口1).embedInMdiChild(child, control(MainControl::图片框1));
}
