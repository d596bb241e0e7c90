// The picture box's retained canvas and the MDI container's scrolling.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi_owner.h"
#include "platform/ui.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_pictures.h"

namespace {

// 图片框1 sits inside the MDI container's view, while 图片框2 is placed on the window itself.
enum class Pic { MDI窗口1, 图片框1, 图片框2 };

constexpr ControlDesign kControls[] = {
    {(int)Pic::MDI窗口1, "MDI窗口1", ControlKind::MdiContainer, onWindow, 10, 10, 300, 200, nullptr},
    {(int)Pic::图片框1, "图片框1", ControlKind::PictureBox, inMdi, 0, 0, 50, 40, nullptr},
    {(int)Pic::图片框2, "图片框2", ControlKind::PictureBox, onWindow, 330, 10, 60, 60, nullptr},
};
static_assert(rowsMatchIds(kControls));

const WindowDesign kDesign{"图片测试", "图片测试", 40, 40, 440, 300, kControls};

// A mid green, told apart from the bright RGB(0, 255, 0) that the GDI+ cases use as a corner
// marker.
const COLORREF kGreen = RGB(0, 200, 0);

// An uncompressed top-down 24-bit BMP, green but for a red bottom-right pixel.
Bytes greenPicture(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes. For example, width 30 gives 90 bytes, and (90 +
  // 3) / 4 * 4 = 92.
  int stride = (width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  // 0x4D42 is "BM" stored little-endian.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
  info.biSize = sizeof info;
  info.biWidth = width;
  // A negative height makes rows top-down, so y = 0 is the top row and the red pixel lands at the
  // bottom-right.
  info.biHeight = -height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  Bytes bytes(file.bfSize, 0);
  std::memcpy(bytes.data(), &file, sizeof file);
  std::memcpy(bytes.data() + sizeof file, &info, sizeof info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = x == width - 1 && y == height - 1 ? RGB(255, 0, 0) : kGreen;
      std::uint8_t* p = bytes.data() + file.bfOffBits + y * stride + x * 3;
      // BMP stores each pixel as blue, green, red.
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return bytes;
}

// Reads through a window DC, so this is what is on screen, not what is in the canvas.
COLORREF screenPixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

bool barShown(HWND view, LONG style) { return (GetWindowLongW(view, GWL_STYLE) & style) != 0; }

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = loadWindow(kDesign, LoadMode::Modeless);
    settle();
  }
  void TearDown() override {
    destroyAndWait(window);
  }
  // UpdateWindow sends any pending WM_PAINT at once, so pixel reads that follow see the painted
  // result.
  void settle() {
    processPendingEvents();
    UpdateWindow(window.handle());
  }
  // Where the view's client pixel (x, y) falls in the picture box.
  POINT boxPointAt(int x, int y) {
    POINT p{x, y};
    // Maps from the MDI view's client coordinates into the box's own coordinates.
    MapWindowPoints(window[Pic::MDI窗口1].mdiChild(), window[Pic::图片框1].handle(), &p, 1);
    return p;
  }
  WindowRef window;
};

TEST_F(PictureBoxTest, WhatIsDrawnIntoTheCanvasSurvivesRepaints) {
  ControlRef box = window[Pic::图片框2];
  HDC canvas = box.canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(GetPixel(canvas, 5, 5), RGB(255, 255, 255));  // no picture: white
  BrushOwner red(CreateSolidBrush(RGB(255, 0, 0)));
  // right and bottom are exclusive, so pixels 10..19 are filled: (15, 15) is red and (25, 25)
  // stays white.
  RECT r{10, 10, 20, 20};
  FillRect(canvas, &r, red.get());
  box.redraw();
  EXPECT_EQ(screenPixel(box.handle(), 15, 15), RGB(255, 0, 0));

  struct Repaint {
    const char* name;
    void (*run)(HWND);
  } repaints[] = {
      {"invalidated", [](HWND w) { InvalidateRect(w, nullptr, TRUE); }},
      {"hidden and shown", [](HWND w) { ShowWindow(w, SW_HIDE); ShowWindow(w, SW_SHOWNA); }},
      {"parent redrawn", [](HWND w) { RedrawWindow(GetParent(w), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); }},
  };
  // Each kind of repaint must draw from the retained canvas. A repaint that cleared to white would
  // lose the red square.
  for (const Repaint& repaint : repaints) {
    repaint.run(box.handle());
    UpdateWindow(box.handle());
    settle();
    EXPECT_EQ(screenPixel(box.handle(), 15, 15), RGB(255, 0, 0)) << repaint.name;
    EXPECT_EQ(screenPixel(box.handle(), 25, 25), RGB(255, 255, 255)) << repaint.name;
  }
  EXPECT_EQ(box.canvas(), canvas);  // the same DC all along
}

TEST_F(PictureBoxTest, ANewPictureOrSizeRendersTheCanvasAfresh) {
  ControlRef box = window[Pic::图片框1];
  HDC canvas = box.canvas();
  BrushOwner red(CreateSolidBrush(RGB(255, 0, 0)));
  RECT r{0, 0, 10, 10};
  FillRect(canvas, &r, red.get());
  // Setting a picture redraws the canvas from scratch: the red square at 0..9 becomes green. The
  // 30 x 20 picture ends at (29, 19) with its red pixel, and the rest of the 50-wide box stays
  // white.
  box.setPicture(greenPicture(30, 20));
  EXPECT_EQ(GetPixel(canvas, 2, 2), kGreen);
  EXPECT_EQ(GetPixel(canvas, 29, 19), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas, 35, 5), RGB(255, 255, 255));  // beyond the picture
  // Resizing keeps the same DC but gives it the new size, so x = 30 is now outside the canvas and
  // reads CLR_INVALID.
  box.move(0, 0, 30, 20);
  EXPECT_EQ(box.canvas(), canvas);
  EXPECT_EQ(GetPixel(canvas, 29, 19), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(canvas, 30, 5), CLR_INVALID);  // the canvas has the box's size
}

// The box shows a PNG, JPEG or BMP in every form GDI+ knows, and leaves out
// everything else: other kinds of picture (which never reach GDI+), pictures
// larger than any decoder takes, and a BMP whose pixels lie beyond its end
// (which GDI+ reads on past the end of its bytes).
TEST_F(PictureBoxTest, ShowsEveryFormGdiplusReadsAndNoOtherKindOrSize) {
  // Two different corner colours show whether a form was decoded flipped or mirrored.
  constexpr COLORREF kRedPixel = RGB(255, 0, 0), kGreenCorner = RGB(0, 255, 0), kBlueCorner = RGB(0, 0, 255);
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  constexpr int kW = 40, kH = 30;
  auto colour = [](int x, int y) {
    if (x == 0 && y == 0) return kGreenCorner;
    if (x == kW - 1 && y == kH - 1) return kBlueCorner;
    return kRedPixel;
  };
  ControlRef box = window[Pic::图片框2];
  HDC canvas = box.canvas();
  struct Case {
    std::string what;
    Bytes bytes;
    bool shown;
  };
  std::vector<Case> cases;
  for (BmpForm form : kEveryBmpForm)
    cases.push_back({bmpFormName(form), bmpFile(form, kW, kH, colour), true});
  cases.push_back({"TIFF", tiffFile(kW, kH, kRedPixel), false});
  cases.push_back({"damaged TIFF", damagedTiff(), false});
  cases.push_back({"PNG of 9000 x 9000", oneColourPng(9000, 9000, kRedPixel), false});
  cases.push_back({"BMP whose pixel data lies at byte 10,000,000", bmpWithPixelDataAt(10000000), false});
  for (const Case& c : cases) {
    // Showing a different picture first means a rejected case must clear the canvas to white, not
    // leave the old picture in place.
    box.setPicture(greenPicture(10, 10));  // something else first, which the picture replaces
    box.setPicture(c.bytes);
    // The bytes are kept exactly as given, whether or not they are shown.
    EXPECT_EQ(box.picture(), c.bytes) << c.what;
    if (c.shown) {
      EXPECT_EQ(GetPixel(canvas, 0, 0), kGreenCorner) << c.what;
      EXPECT_EQ(GetPixel(canvas, 20, 15), kRedPixel) << c.what;
      EXPECT_EQ(GetPixel(canvas, kW - 1, kH - 1), kBlueCorner) << c.what;
      // The canvas is 60 x 60, so (40, 30) lies outside the 40 x 30 picture.
      EXPECT_EQ(GetPixel(canvas, kW, kH), kWhite) << c.what;  // beyond the picture
    } else {
      EXPECT_EQ(GetPixel(canvas, 0, 0), kWhite) << c.what;
      EXPECT_EQ(GetPixel(canvas, 20, 15), kWhite) << c.what;
    }
  }
}

TEST_F(PictureBoxTest, TheFrameScrollsALargePictureToItsLastPixelAndBack) {
  ControlRef box = window[Pic::图片框1];
  HWND view = window[Pic::MDI窗口1].mdiChild();
  box.setPicture(greenPicture(700, 900));
  box.move(0, 0, 700, 900);
  settle();
  ASSERT_TRUE(barShown(view, WS_HSCROLL));
  ASSERT_TRUE(barShown(view, WS_VSCROLL));
  RECT client;
  GetClientRect(view, &client);
  SCROLLINFO si{sizeof si, SIF_ALL};
  GetScrollInfo(view, SB_HORZ, &si);
  // The range covers the picture's 700 pixels, and the page is the view's client width.
  EXPECT_EQ(si.nMax - si.nMin + 1, 700);
  EXPECT_EQ(static_cast<int>(si.nPage), client.right);

  SendMessageW(view, WM_HSCROLL, SB_BOTTOM, 0);
  SendMessageW(view, WM_VSCROLL, SB_BOTTOM, 0);
  settle();
  // SB_BOTTOM puts the box at negative offsets, so its last pixel meets the view's last client
  // pixel. For example, a 280-wide client gives x = 280 - 700 = -420.
  EXPECT_EQ(box.place(), (ControlPlace{client.right - 700, client.bottom - 900, 700, 900}));
  POINT last = boxPointAt(client.right - 1, client.bottom - 1);
  EXPECT_EQ(last.x, 699);
  EXPECT_EQ(last.y, 899);
  EXPECT_EQ(screenPixel(view, client.right - 1, client.bottom - 1), RGB(255, 0, 0));
  GetScrollInfo(view, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 900 - client.bottom);

  // A step back, then all the way to the start.
  SendMessageW(view, WM_VSCROLL, SB_LINEUP, 0);
  // One line up moves the box down by 20 pixels.
  EXPECT_EQ(box.place().y, client.bottom - 900 + 20);
  SendMessageW(view, WM_HSCROLL, SB_TOP, 0);
  SendMessageW(view, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(box.place(), (ControlPlace{0, 0, 700, 900}));
}

TEST_F(PictureBoxTest, BarsFollowThePicturesSizeAndPlace) {
  ControlRef box = window[Pic::图片框1];
  HWND view = window[Pic::MDI窗口1].mdiChild();
  struct Case {
    const char* name;
    ControlPlace place;
    bool across, down;
  } cases[] = {
      {"fits", {0, 0, 100, 80}, false, false},
      {"wide", {0, 0, 1000, 80}, true, false},
      {"tall", {0, 0, 100, 1000}, false, true},
      {"dragged past the left edge", {-40, 0, 100, 80}, true, false},
      {"empty", {0, 0, 0, 0}, false, false},
  };
  for (const Case& c : cases) {
    box.move(c.place.x, c.place.y, c.place.width, c.place.height);
    settle();
    EXPECT_EQ(barShown(view, WS_HSCROLL), c.across) << c.name;
    EXPECT_EQ(barShown(view, WS_VSCROLL), c.down) << c.name;
  }
  // Scrolled back to the start, the dragged picture's left part shows again.
  box.move(-40, 0, 100, 80);
  // Scrolling to the start brings the box back to x = 0, where it fits, so the bar goes away.
  SendMessageW(view, WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(box.place(), (ControlPlace{0, 0, 100, 80}));
  EXPECT_FALSE(barShown(view, WS_HSCROLL));
}

}  // namespace
