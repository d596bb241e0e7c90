// The screenshot tab on the real main window: pixel readings, the magnifier
// read back from the screen, the scrolling frame, double-click summaries,
// dragging, tab switches, screenshots through the fake adb, and opening and
// saving through the file dialogs.
#include "app/screenshot_tab.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/magnifier.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "app/rw_lock.h"
#include "bridge/adb_client.h"
#include "picture/bitmap_image.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "tests/app/main_window_without_poller.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/message_boxes.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_pictures.h"

namespace {

const std::string kPngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The small test picture: every pixel its own opaque colour, none black, an
// orange pixel at (12, 7) and a pure red one at (24, 18).
constexpr int kWidth = 48, kHeight = 36;
COLORREF patternAt(int x, int y) {
  if (x == 12 && y == 7) return kOrange;
  if (x == 24 && y == 18) return kRed;
  return RGB((x * 5) & 255, (y * 7) & 255, 90);
}

Bytes encodePng(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  BitmapImage image;
  image.createBlank(width, height);
  if (colour)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(x, y, static_cast<int>(colour(x, y)));
  return image.saveToBytes(kPngFormat);
}

Bytes patternPng() { return encodePng(kWidth, kHeight, patternAt); }

// A copy of what a window shows, read pixel by pixel without a call per pixel.
class ScreenCopy {
 public:
  explicit ScreenCopy(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    width_ = r.right;
    height_ = r.bottom;
    pixels_.resize(static_cast<size_t>(width_) * height_);
    HDC screen = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof bi.bmiHeader, width_, -height_, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels_.data(), bits, pixels_.size() * 4);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(hwnd, screen);
  }
  COLORREF at(int x, int y) const {
    std::uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

bool readPaused() {
  readLock(deviceLock);
  int paused = pollPaused;
  unlock(deviceLock);
  return paused != 0;
}

class ScreenshotTab : public ::testing::Test {
 protected:
  void SetUp() override {
    // Moves of the picture under a resting cursor would bring mouse moves of their own.
    SetCursorPos(1, 1);
    createGlobals();
    initLockModule();
    ASSERT_TRUE(loadMainWindowWithoutPoller());
    processPendingEvents();
    tabs().setCurrentTab(5);
    settle();
  }
  void TearDown() override {
    destroyAndWait(mainWindow);
    releasePictureDcs();
    destroyGlobals();
    currentDeviceIndex = 0;
  }

  static ControlRef at(MainControl id) { return mainWindow[id]; }
  static ControlRef tabs() { return at(MainControl::选择夹EX1); }
  static HWND box() { return at(MainControl::图片框1).handle(); }
  static HWND view() { return at(MainControl::MDI窗口1).mdiChild(); }
  static void settle() {
    processPendingEvents();
    UpdateWindow(mainWindow.handle());
  }
  // What a new picture goes through on its way in.
  static void load(const Bytes& bytes) {
    at(MainControl::图片框1).setPicture(bytes);
    processPendingEvents();
    reloadPictureTools();
    settle();
  }
  static void move(int x, int y, WPARAM keys = 0) { SendMessageW(box(), WM_MOUSEMOVE, keys, MAKELPARAM(x, y)); }
  static void click(MainControl button) { SendMessageW(at(button).handle(), BM_CLICK, 0, 0); }

  struct Readings {
    std::string point, rgb, decimal, hex;
    COLORREF swatch;
    bool operator==(const Readings&) const = default;
  };
  static Readings readings() {
    return {at(MainControl::编辑框_当前坐标).text(), at(MainControl::编辑框_RGB).text(),
            at(MainControl::编辑框_当前颜色).text(), at(MainControl::编辑框_颜色16).text(),
            at(MainControl::标签_颜色).backColor()};
  }

  // The magnifier shows the 21 x 21 pixels around (x, y): each cell's inside
  // holds its pixel (black beyond the picture), the four cells around the
  // centre the orange squares, and the lines lie at 10 ... 200 only.
  static void expectMagnifierAround(int x, int y, const std::function<COLORREF(int, int)>& colour,
                                    int width, int height) {
    ScreenCopy shown(at(MainControl::图片框2).handle());
    for (int row = 0; row < 21; ++row) {
      for (int col = 0; col < 21; ++col) {
        int px = x - 10 + col, py = y - 10 + row;
        bool mark = (col == 10 && (row == 9 || row == 11)) || (row == 10 && (col == 9 || col == 11));
        COLORREF want = mark ? kOrange : (px >= 0 && py >= 0 && px < width && py < height ? colour(px, py) : 0);
        // Every pixel of the cell's inside.
        for (int i = 1; i <= 9; ++i)
          for (int j = 1; j <= 9; ++j)
            if (shown.at(col * 10 + i, row * 10 + j) != want) {
              ADD_FAILURE() << "cell " << col << "," << row << " pixel " << i << "," << j;
              return;
            }
      }
    }
    for (int k = 1; k <= 20; ++k) {
      EXPECT_EQ(shown.at(10 * k, 3), 0u) << "line across at " << 10 * k;
      EXPECT_EQ(shown.at(3, 10 * k), 0u) << "line down at " << 10 * k;
    }
    // No line at 0 or along the far edge: those pixels belong to their cells.
    auto cellColour = [&](int col, int row) {
      int px = x - 10 + col, py = y - 10 + row;
      return px >= 0 && py >= 0 && px < width && py < height ? colour(px, py) : 0;
    };
    EXPECT_EQ(shown.at(0, 5), cellColour(0, 0));
    EXPECT_EQ(shown.at(5, 0), cellColour(0, 0));
    EXPECT_EQ(shown.at(209, 5), cellColour(20, 0));
    EXPECT_EQ(shown.at(5, 209), cellColour(0, 20));
  }
};

TEST_F(ScreenshotTab, PixelReadingsFollowTheMouse) {
  load(patternPng());
  struct Case {
    int x, y;
    Readings want;
  } cases[] = {
      {12, 7, {"12,7", "255,128,0", "33023", "000080FF", kOrange}},
      {24, 18, {"24,18", "255,0,0", "255", "000000FF", kRed}},
      {2, 3, {"2,3", "10,21,90", "5903626", "005A150A", RGB(10, 21, 90)}},
      {100, 100, {"100,100", "0,0,0", "0", "00000000", 0}},  // beyond the picture
  };
  for (const Case& c : cases) {
    move(c.x, c.y);
    EXPECT_EQ(readings(), c.want) << c.x << "," << c.y;
  }
}

TEST_F(ScreenshotTab, BeforeAnyPictureAMoveReadsZeroAndTheMagnifierStaysBlank) {
  move(5, 6);
  settle();
  EXPECT_EQ(readings(), (Readings{"5,6", "0,0,0", "0", "00000000", 0}));
  // Neither a view nor the grid: the magnifier shows its empty canvas.
  HWND magnifier = at(MainControl::图片框2).handle();
  ASSERT_TRUE(IsWindowVisible(magnifier));
  ScreenCopy shown(magnifier);
  for (int y = 0; y < kMagnifierSide; ++y)
    for (int x = 0; x < kMagnifierSide; ++x)
      if (shown.at(x, y) != RGB(255, 255, 255)) {
        ADD_FAILURE() << "the magnifier drew at " << x << "," << y;
        return;
      }
}

TEST_F(ScreenshotTab, MagnifierShowsTheSquareAroundTheCursorAndKeepsItThroughRepaints) {
  load(patternPng());
  move(24, 18);
  settle();
  {
    SCOPED_TRACE("after the move");
    expectMagnifierAround(24, 18, patternAt, kWidth, kHeight);
  }
  HWND magnifier = at(MainControl::图片框2).handle();
  RedrawWindow(mainWindow.handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ShowWindow(magnifier, SW_HIDE);
  ShowWindow(magnifier, SW_SHOWNA);
  settle();
  {
    SCOPED_TRACE("after repaints");
    expectMagnifierAround(24, 18, patternAt, kWidth, kHeight);
  }
  // Near the corner the square reaches beyond the picture, which shows black.
  move(3, 3);
  settle();
  SCOPED_TRACE("at the corner");
  expectMagnifierAround(3, 3, patternAt, kWidth, kHeight);
}

// Fault guarded: the last move of a burst that a fast mouse leaves queued
// skipped with the older ones, or its magnifier view never painted.
TEST_F(ScreenshotTab, AfterABurstOfQueuedMovesTheReadingsAndTheMagnifierShowTheLast) {
  load(patternPng());
  for (int i = 0; i < 30; ++i) PostMessageW(box(), WM_MOUSEMOVE, 0, MAKELPARAM(i, i % kHeight));
  PostMessageW(box(), WM_MOUSEMOVE, 0, MAKELPARAM(24, 18));
  processPendingEvents();  // the moves and the paints they ask for
  EXPECT_EQ(readings(), (Readings{"24,18", "255,0,0", "255", "000000FF", kRed}));
  expectMagnifierAround(24, 18, patternAt, kWidth, kHeight);
}

TEST_F(ScreenshotTab, TheFirstViewAfterASetUpIsTheSquareFromFiveFive) {
  load(patternPng());
  expectMagnifierAround(15, 15, patternAt, kWidth, kHeight);
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "48x36");
}

// The quick magnifier copies only the square: every cell holds its pixel of
// the picture, black where the square reaches beyond the picture's edges
// (even where the source has more to show there), and wherever the square
// lies inside the picture that is what the whole-picture snapshot gives.
TEST(Magnifier, CopyingOnlyTheSquareGivesTheWholeSnapshotsPixels) {
  struct Dib {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    int width, height;
    Dib(int w, int h) : width(w), height(h) {
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB};
      bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
      SelectObject(dc, bitmap);
    }
    ~Dib() {
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    std::vector<std::uint32_t> pixels() const {
      GdiFlush();
      return std::vector<std::uint32_t>(bits, bits + static_cast<size_t>(width) * height);
    }
  };
  // The picture at the top left of a larger source, whose margin is green.
  constexpr COLORREF kMargin = RGB(0, 255, 0);
  Dib picture(kWidth + 30, kHeight + 30);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      SetPixel(picture.dc, x, y, x < kWidth && y < kHeight ? patternAt(x, y) : kMargin);
  MemoryDcOwner scratch(CreateCompatibleDC(picture.dc));
  struct Point {
    int x, y;
  } points[] = {
      {10, 10}, {24, 18}, {37, 25}, {20, 11},                                       // the square inside
      {0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1},        // corners
      {24, 0}, {0, 18}, {kWidth - 1, 18}, {24, kHeight - 1},                       // edges
      {3, 3}, {kWidth - 4, kHeight - 4}, {9, 9}, {38, 26}, {kWidth + 5, 10},       // partly beyond
      {kWidth + 12, kHeight + 12},                                                  // wholly beyond
  };
  for (Point p : points) {
    Dib quick(kMagnifierSide, kMagnifierSide), whole(kMagnifierSide, kMagnifierSide);
    Dib expected(kMagnifierSide, kMagnifierSide);
    for (int row = 0; row < kMagnifiedPixels; ++row)
      for (int col = 0; col < kMagnifiedPixels; ++col) {
        int px = p.x - 10 + col, py = p.y - 10 + row;
        bool inside = px >= 0 && py >= 0 && px < kWidth && py < kHeight;
        BrushOwner brush(CreateSolidBrush(inside ? patternAt(px, py) : RGB(0, 0, 0)));
        RECT cell{col * kMagnifiedBlock, row * kMagnifiedBlock, (col + 1) * kMagnifiedBlock,
                  (row + 1) * kMagnifiedBlock};
        FillRect(expected.dc, &cell, brush.get());
      }
    drawMagnifierGrid(0, expected.dc);
    magnifyAround(quick.dc, picture.dc, kWidth, kHeight, p.x, p.y, scratch.get());
    drawMagnifierGrid(0, quick.dc);
    EXPECT_TRUE(quick.pixels() == expected.pixels()) << p.x << "," << p.y;
    bool squareInside = p.x >= 10 && p.y >= 10 && p.x + 10 < kWidth && p.y + 10 < kHeight;
    if (squareInside) {
      magnifyThroughWholeSnapshot(whole.dc, picture.dc, kWidth, kHeight, p.x, p.y, scratch.get());
      drawMagnifierGrid(0, whole.dc);
      EXPECT_TRUE(quick.pixels() == whole.pixels()) << p.x << "," << p.y;
    }
  }
}

TEST_F(ScreenshotTab, APhonesScreenFillsTheFrameWhichScrollsToItsLastPixel) {
  constexpr COLORREF kCorner = RGB(12, 34, 56);
  BitmapImage image;
  image.createBlank(1080, 1920);
  image.setPixel(1079, 1919, static_cast<int>(kCorner));
  load(image.saveToBytes(kPngFormat));
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "1080x1920");
  EXPECT_EQ(at(MainControl::图片框1).place(), (ControlPlace{0, 0, 1080, 1920}));

  SendMessageW(view(), WM_HSCROLL, SB_BOTTOM, 0);
  SendMessageW(view(), WM_VSCROLL, SB_BOTTOM, 0);
  settle();
  RECT client;
  GetClientRect(view(), &client);
  POINT last{client.right - 1, client.bottom - 1};
  MapWindowPoints(view(), box(), &last, 1);
  EXPECT_EQ(last.x, 1079);
  EXPECT_EQ(last.y, 1919);
  EXPECT_EQ(ScreenCopy(view()).at(client.right - 1, client.bottom - 1), kCorner);
  move(last.x, last.y);
  EXPECT_EQ(at(MainControl::编辑框_RGB).text(), "12,34,56");
}

TEST_F(ScreenshotTab, DoubleClicksRecordTwoPointsAndTheSummaryGoesToTheClipboard) {
  load(patternPng());
  move(12, 7);
  SendMessageW(box(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 40));
  EXPECT_EQ(at(MainControl::编辑框_起点坐标).text(), "0,0");
  EXPECT_EQ(at(MainControl::编辑框_终点坐标).text(), "30,40");
  SendMessageW(box(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 60));
  EXPECT_EQ(at(MainControl::编辑框_起点坐标).text(), "30,40");
  EXPECT_EQ(at(MainControl::编辑框_终点坐标).text(), "50,60");
  const std::string summary =
      "RGB：\t255,128,0\r\n"
      "当前颜色：\t33023\r\n"
      "颜色16进制：\t000080FF\r\n"
      "当前坐标：\t12,7\r\n"
      "起点坐标：\t30,40\r\n"
      "终点坐标：\t50,60\r\n"
      "图片尺寸：\t48x36\r\n";
  EXPECT_EQ(at(MainControl::编辑框EX4).text(), summary);
  EXPECT_NE(summary.find("\xA3\xBA"), std::string::npos);  // the full-width colon of code page 936
  setClipboardText("something else");
  click(MainControl::按钮EX7);
  EXPECT_EQ(clipboardText(), summary);
}

TEST_F(ScreenshotTab, CtrlDragMovesThePictureOnlyWhenBothOffsetsAreSet) {
  load(patternPng());
  ControlRef picture = at(MainControl::图片框1);
  struct Press {
    WPARAM keys;
    bool hand;
  } presses[] = {{MK_LBUTTON | MK_CONTROL, true}, {MK_LBUTTON | MK_CONTROL | MK_SHIFT, false}, {MK_LBUTTON, false}};
  for (Press p : presses) {
    SendMessageW(box(), WM_LBUTTONDOWN, p.keys, MAKELPARAM(10, 10));
    EXPECT_EQ(picture.handPointer(), p.hand) << p.keys;
    SendMessageW(box(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(picture.handPointer());
  }
  std::string readingBefore = at(MainControl::编辑框_当前坐标).text();
  SendMessageW(box(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 10));
  move(20, 10, MK_LBUTTON | MK_CONTROL);  // straight to the right
  EXPECT_EQ(picture.place(), (ControlPlace{0, 0, kWidth, kHeight}));
  move(10, 25, MK_LBUTTON | MK_CONTROL);  // straight down
  EXPECT_EQ(picture.place(), (ControlPlace{0, 0, kWidth, kHeight}));
  move(25, 14, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(picture.place(), (ControlPlace{15, 4, kWidth, kHeight}));
  EXPECT_EQ(at(MainControl::编辑框_当前坐标).text(), readingBefore);  // a drag reads nothing
  SendMessageW(box(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(picture.handPointer());
  move(3, 4);
  EXPECT_EQ(at(MainControl::编辑框_当前坐标).text(), "3,4");
  // A new picture puts the box back at the frame's corner.
  load(patternPng());
  EXPECT_EQ(picture.place(), (ControlPlace{0, 0, kWidth, kHeight}));
}

TEST_F(ScreenshotTab, TheToolsShowOnlyOnTheScreenshotTabAndComeBackAroundTheCorner) {
  load(patternPng());
  MainControl tools[] = {MainControl::图片框2, MainControl::图片框1, MainControl::标签_颜色, MainControl::MDI窗口1};
  for (MainControl tool : tools) EXPECT_TRUE(at(tool).visible()) << at(tool).name();
  tabs().setCurrentTab(1);
  for (MainControl tool : tools) EXPECT_FALSE(IsWindowVisible(at(tool).handle())) << at(tool).name();
  // Something else in the magnifier meanwhile, which the way back replaces.
  RECT all{0, 0, kMagnifierSide, kMagnifierSide};
  FillRect(magnifierDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  tabs().setCurrentTab(5);
  settle();
  for (MainControl tool : tools) EXPECT_TRUE(IsWindowVisible(at(tool).handle())) << at(tool).name();
  expectMagnifierAround(0, 0, patternAt, kWidth, kHeight);
}

// Answers a message posted before a click with a second click, which the
// first one's waits then deliver while it is under way.
struct SecondClick {
  static inline bool buttonEnabled = true;
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
      buttonEnabled = mainWindow[MainControl::超级按钮EX1].enabled();
      SendMessageW(mainWindow[MainControl::超级按钮EX1].handle(), BM_CLICK, 0, 0);
      onScreenshotClicked();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

TEST_F(ScreenshotTab, ScreenshotsThroughAdbLandInTheTabAndFailuresChangeNothing) {
  const Bytes first = patternPng();
  const Bytes second = encodePng(20, 10, [](int x, int y) { return RGB(x * 10, y * 20, 200); });
  FakeAdb fake;
  Match screencap = Match::exact("-s SER shell /system/bin/screencap -p /sdcard/screenshot.png");
  Match pull = Match::exact("-s SER pull /sdcard/screenshot.png C:/Windows/ioio.png");
  const std::string pulled = "/sdcard/screenshot.png: 1 file pulled, 0 skipped. 9.1 MB/s (1234 bytes in 0.001s)\r\n";
  fake.on(screencap)
      .reply(Reply())
      .reply(Reply())
      .reply(Reply().out("error: device offline\r\n").exit(1))
      .reply(Reply());
  fake.on(pull)
      .reply(Reply().writeFile(FakeAdb::lastWord, asText(first)).out(pulled))
      .reply(Reply().writeFile(FakeAdb::lastWord, asText(second)).out(pulled))
      .reply(Reply().out("adb: error: failed to copy\r\n").exit(1));
  ASSERT_TRUE(adbClient->setAdbPath(FakeAdb::programPath()));
  DeviceRecord device;
  device.online = 1;
  device.serial = "SER";
  devices->append(device);
  currentDeviceIndex = 1;
  ControlRef button = at(MainControl::超级按钮EX1);

  click(MainControl::超级按钮EX1);
  EXPECT_EQ(at(MainControl::图片框1).picture(), first);
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "48x36");
  EXPECT_TRUE(button.enabled());
  EXPECT_EQ(fake.runCount(pull), 1);

  // A second click while the first is under way starts nothing.
  WNDCLASSW wc{};
  wc.lpfnWndProc = SecondClick::proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SecondClickTest";
  RegisterClassW(&wc);
  HWND helper = CreateWindowW(L"SecondClickTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(helper, nullptr);
  PostMessageW(helper, WM_APP, 0, 0);
  click(MainControl::超级按钮EX1);
  DestroyWindow(helper);
  EXPECT_FALSE(SecondClick::buttonEnabled);
  EXPECT_EQ(fake.runCount(screencap), 2);
  EXPECT_EQ(at(MainControl::图片框1).picture(), second);
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "20x10");
  EXPECT_TRUE(button.enabled());

  // Failures: the screencap itself, then the pull.
  move(3, 4);
  Readings before = readings();
  for (const char* failure : {"screencap fails", "pull fails"}) {
    click(MainControl::超级按钮EX1);
    EXPECT_EQ(at(MainControl::图片框1).picture(), second) << failure;
    EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "20x10") << failure;
    EXPECT_EQ(readings(), before) << failure;
    EXPECT_TRUE(button.enabled()) << failure;
  }
  EXPECT_EQ(fake.runCount(screencap), 4);
  EXPECT_TRUE(fake.unscriptedRuns().empty());

  // No valid current device: nothing runs.
  currentDeviceIndex = 0;
  click(MainControl::超级按钮EX1);
  EXPECT_EQ(fake.runCount(screencap), 4);

  // The run command's demonstration device shows its screen. (Here rather
  // than in a test of its own: both pull to the one fixed file.)
  TempDir demo("demo-device");
  writeFileBytes(demo.file("script.txt"), readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt")));
  SetEnvironmentVariableA("FAKE_ADB_SCRIPT", demo.path().c_str());
  DeviceRecord demoDevice;
  demoDevice.online = 1;
  demoDevice.serial = "KP0DEMO01";
  devices->append(demoDevice);
  currentDeviceIndex = 2;
  click(MainControl::超级按钮EX1);
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "270x600");
  SetEnvironmentVariableA("FAKE_ADB_SCRIPT", fake.folder().c_str());
}

TEST_F(ScreenshotTab, OpenedBytesAreSavedExactlyWithPollingPausedWhileEachDialogIsOpen) {
  TempDir temp("open-save");
  std::string opened = temp.file("screen.png");
  writeFileBytes(opened, asText(patternPng()));
  bool pausedWhileOpen = false;

  DialogDriver openDriver(opened, [&] { pausedWhileOpen = readPaused(); });
  click(MainControl::超级按钮EX3);
  DialogView seen = openDriver.finish();
  ASSERT_TRUE(openDriver.found());
  EXPECT_TRUE(pausedWhileOpen);
  EXPECT_FALSE(readPaused());
  EXPECT_EQ(seen.title, "Kestrelpad开发助手  [添加图片]");
  EXPECT_EQ(seen.filterItems, std::vector<std::string>{"图片文件 (*.png;*.jpg;*.bmp)"});
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "48x36");
  move(24, 18);
  EXPECT_EQ(at(MainControl::编辑框_RGB).text(), "255,0,0");

  // Whatever the extension, the file gets the opened bytes as they were.
  for (const char* name : {"copy.bmp", "copy.jpg", "copy.txt"}) {
    pausedWhileOpen = false;
    DialogDriver saveDriver(temp.file(name), [&] { pausedWhileOpen = readPaused(); });
    click(MainControl::超级按钮EX2);
    seen = saveDriver.finish();
    ASSERT_TRUE(saveDriver.found()) << name;
    EXPECT_TRUE(pausedWhileOpen) << name;
    EXPECT_FALSE(readPaused()) << name;
    EXPECT_EQ(seen.title, "Kestrelpad开发助手 [保存图片文件]");
    EXPECT_TRUE(readFileBytes(temp.file(name)) == readFileBytes(opened)) << name;
  }

  // A cancelled dialog only pauses and resumes polling.
  DialogDriver cancel("", [&] { pausedWhileOpen = readPaused(); });
  click(MainControl::超级按钮EX3);
  cancel.finish();
  EXPECT_TRUE(pausedWhileOpen);
  EXPECT_FALSE(readPaused());
  EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "48x36");
}

// Whatever cannot be shown reads as nothing, alike in the box, the size, the
// readings and the magnifier, and the program goes on. A file of another kind
// (whatever its name) or too large to hold is unreadable: the box holds no
// bytes. A picture that does not decode or is too large to show keeps its
// bytes, to be saved as they are.
TEST_F(ScreenshotTab, FilesThatCannotBeShownReadAsNothing) {
  TempDir temp("bad-picture");
  const Bytes pattern = patternPng();
  struct Case {
    const char* what;
    std::function<void(const std::string&)> write;
    bool bytesKept;
  } cases[] = {
      {"a PNG cut short", [&](const std::string& path) { writeFileBytes(path, asText(pattern).substr(0, 40)); }, true},
      {"a damaged TIFF", [](const std::string& path) { writeFileBytes(path, asText(damagedTiff())); }, false},
      {"a TIFF", [](const std::string& path) { writeFileBytes(path, asText(tiffFile(kWidth, kHeight, kRed))); }, false},
      {"a picture followed by more bytes than any file is read up to",
       [&](const std::string& path) { writeSparseFile(path, pattern, kMostWholeFileBytes + 1); }, false},
      {"a PNG of 9000 x 9000",
       [](const std::string& path) { writeFileBytes(path, asText(oneColourPng(9000, 9000, kRed))); }, true},
      {"a BMP whose pixel data lies at byte 10,000,000",
       [](const std::string& path) { writeFileBytes(path, asText(bmpWithPixelDataAt(10000000))); }, true},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(pattern);
    std::string path = temp.file("picture" + std::to_string(++serial) + ".png");
    c.write(path);
    DialogDriver driver(path);
    click(MainControl::超级按钮EX3);
    driver.finish();
    ASSERT_TRUE(driver.found());
    settle();
    EXPECT_EQ(at(MainControl::图片框1).picture().empty(), !c.bytesKept);
    EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), "0x0");
    EXPECT_EQ(at(MainControl::图片框1).place(), (ControlPlace{0, 0, 0, 0}));
    move(3, 3);
    settle();
    EXPECT_EQ(readings(), (Readings{"3,3", "0,0,0", "0", "00000000", 0}));
    expectMagnifierAround(3, 3, patternAt, 0, 0);  // every cell black
  }
}

// Every picture whose readings the tab shows, in whatever form GDI+ reads,
// shows in the box and the magnifier with the same colours; a picture of a
// kind that the tab does not open (a TIFF pulled from a device, say) shows
// and reads nothing. Pixels that run lengths leave out show and read one
// colour, the same on every load.
TEST_F(ScreenshotTab, TheBoxAndTheMagnifierShowWhatTheReadingsRead) {
  constexpr int kW = 40, kH = 30;
  auto colour = [](int x, int y) {
    if (x == 0 && y == 0) return RGB(0, 255, 0);
    if (x == kW - 1 && y == kH - 1) return RGB(0, 0, 255);
    return kRed;
  };
  using Points = std::vector<std::pair<int, int>>;
  const Points corners = {{0, 0}, {20, 15}, {kW - 1, kH - 1}};
  struct Case {
    std::string what;
    Bytes bytes;
    std::function<COLORREF(int, int)> colour;  // none: shown and read as nothing
    std::string size;
    Points points;
  };
  std::vector<Case> cases;
  for (BmpForm form : kEveryBmpForm)
    cases.push_back({bmpFormName(form), bmpFile(form, kW, kH, colour), colour, "40x30", corners});
  // Cut runs, pixels left out of each kind, and set ones beside them.
  const Points gaps = {{7, 3}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {4, 1}, {5, 0}, {6, 0}};
  for (int load = 1; load <= 3; ++load)
    for (bool fourBits : {false, true})
      cases.push_back({std::string(fourBits ? "4" : "8") + "-bit runs with gaps, load " + std::to_string(load),
                       runLengthGapsBmp(fourBits), runLengthGapsColour, "8x4", gaps});
  // Runs that end at, cross or lie past their row's end: the pixels just
  // within it, those left out beside it (where a run one pixel too long
  // would land), and what the codes after a cut run of pixels as they are set.
  const Points rowEnds = {{7, 2}, {0, 2}, {7, 1}, {4, 1}, {0, 1}, {1, 1}, {4, 0}, {6, 0}, {7, 0}};
  for (bool fourBits : {false, true})
    cases.push_back({std::string(fourBits ? "4" : "8") + "-bit runs past the row's end", runLengthRowEndsBmp(fourBits),
                     runLengthRowEndsColour(fourBits), "8x3", rowEnds});
  cases.push_back({"a TIFF", tiffFile(kW, kH, kRed), nullptr, "0x0", corners});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.bytes);
    EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), c.size);
    for (auto [x, y] : c.points) {
      move(x, y);
      settle();
      COLORREF want = c.colour ? c.colour(x, y) : 0;
      EXPECT_EQ(at(MainControl::编辑框_RGB).text(), std::to_string(GetRValue(want)) + "," +
                                                        std::to_string(GetGValue(want)) + "," +
                                                        std::to_string(GetBValue(want)))
          << x << "," << y;
      EXPECT_EQ(ScreenCopy(at(MainControl::图片框2).handle()).at(105, 105), want) << x << "," << y;
      if (c.colour) {
        EXPECT_EQ(ScreenCopy(box()).at(x, y), want) << x << "," << y;
      }
    }
  }
}

// Fault guarded: the box kept a copy of the file's bytes of its own and
// handed the readings another, so that a file of some hundred MiB was held
// three times over, and a copy that the memory could not hold ended the
// program. The file is held once; memory that is not there for it reads as
// a file that cannot be read.
TEST_F(ScreenshotTab, AnOpenedFileIsHeldOnceAndNoMemoryForItReadsAsUnreadable) {
  TempDir temp("held-once");
  std::string path = temp.file("large.png");
  // The picture, then more bytes after its end than decoding it allocates at once.
  Bytes file = patternPng();
  file.resize(file.size() + (8 << 20), 0);
  writeFileBytes(path, asText(file));
  struct Case {
    const char* what;
    int failFrom;  // the first allocation of the file's size that fails; 0: none
    bool shown;
  } cases[] = {
      {"memory for everything", 0, true},
      {"no memory to read the file", 1, false},
      {"no memory for a second copy", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(patternPng());
    DialogDriver driver(path);
    int copies = 0;
    {
      AllocationWatch watch(file.size(), c.failFrom);
      click(MainControl::超级按钮EX3);
      copies = watch.largeCount();
    }
    driver.finish();
    ASSERT_TRUE(driver.found());
    settle();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(at(MainControl::图片框1).sharedPicture()->size(), c.shown ? file.size() : 0u);
    EXPECT_EQ(at(MainControl::标签_图片尺寸).text(), c.shown ? "48x36" : "0x0");
    move(24, 18);
    EXPECT_EQ(at(MainControl::编辑框_RGB).text(), c.shown ? "255,0,0" : "0,0,0");
  }
}

TEST_F(ScreenshotTab, SavingWithoutAPictureShowsNoDialogAndLeavesFilesAlone) {
  TempDir temp("save-nothing");
  std::string existing = temp.file("keep.png");
  writeFileBytes(existing, "an earlier picture");
  // Would pick the existing file, should a dialog come. The dialog is modal:
  // once the click returns, one has come and gone or none came.
  DialogDriver driver(existing);
  click(MainControl::超级按钮EX2);
  driver.finish();
  EXPECT_FALSE(driver.found());
  EXPECT_EQ(readFileBytes(existing), "an earlier picture");
  EXPECT_FALSE(readPaused());
}

}  // namespace

// A save over a file puts the whole picture in its place; one that cannot
// says so and leaves the file as it was.
TEST_F(ScreenshotTab, ASaveOverAFileReplacesItWholeOrSaysItFailedAndLeavesIt) {
  TempDir temp("save-over");
  const Bytes picture = patternPng();
  load(picture);
  const struct {
    const char* name;
    bool readOnly;
  } cases[] = {{"earlier.png", false}, {"read-only.png", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = temp.file(c.name);
    writeFileBytes(path, "an earlier picture");
    if (c.readOnly) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    // The box is modal: where none is awaited, the click's return says none came.
    std::optional<MessageBoxWatcher> box;
    if (c.readOnly) box.emplace("Kestrelpad 助手");
    DialogDriver driver(path);
    click(MainControl::超级按钮EX2);
    driver.finish();
    ASSERT_TRUE(driver.found());
    if (box) {
      EXPECT_TRUE(pumpUntil([&] { return box->finished(); }));
      EXPECT_TRUE(box->closed());
      EXPECT_EQ(box->text(), "保存失败：" + path);
    }
    EXPECT_TRUE(readFileBytes(path) == (c.readOnly ? "an earlier picture" : asText(picture)));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  }
}
