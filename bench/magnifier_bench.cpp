// Mouse moves over a phone's screenshot (1080 x 2400) in the screenshot tab:
// one move (the pixel read, the five controls and the magnifier, paints
// included) as the tab does it (copying only the magnifier's 21 x 21 square)
// beside the first way of doing it (a snapshot of the whole picture on every
// move), and a burst of moves queued at once, as a fast mouse leaves them.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/magnifier.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "app/rw_lock.h"
#include "app/screenshot_tab.h"
#include "bridge/common_routines.h"
#include "picture/bitmap_image.h"
#include "platform/text.h"
#include "platform/ui.h"

#include "bench/timing.h"

namespace {

struct Timing {
  double median, slowest;
};

// Moves along a diagonal of the picture, each one timed with the paints it causes.
Timing timeMoves(int count, const std::function<void(int, int)>& move) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    int x = 40 + (i * 37) % 1000, y = 40 + (i * 83) % 2300;
    double start = nowMs();
    move(x, y);
    processPendingEvents();
    times.push_back(nowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

ControlRef at(MainControl id) { return mainWindow[id]; }

// The first way: every control as the tab writes it, then the whole picture
// copied into a fresh picture-sized bitmap before the square is stretched,
// the marks set pixel by pixel and the magnifier painted before the move ends.
void wholePictureMove(int x, int y) {
  at(MainControl::编辑框_当前坐标).setText(text::fromInt(x) + "," + text::fromInt(y));
  int colour = pictureImage->getPixel(x, y);
  int red = 0, green = 0, blue = 0;
  splitColor(colour, red, green, blue);
  at(MainControl::编辑框_RGB).setText(text::fromInt(red) + "," + text::fromInt(green) + "," + text::fromInt(blue));
  at(MainControl::编辑框_当前颜色).setText(text::fromInt(colour));
  at(MainControl::编辑框_颜色16).setText(toHexText(colour, true));
  at(MainControl::标签_颜色).setBackColor(static_cast<COLORREF>(colour));
  magnifyThroughWholeSnapshot(magnifierDc, pictureDc, pictureWidth, pictureHeight, x, y, memoryDc.get());
  drawMagnifierGridPixelByPixel(0, magnifierDc);
  at(MainControl::图片框2).redraw();
}

constexpr int kBurst = 100;

struct Burst {
  double median, best;
  bool lastShown;
};

// kBurst moves queued at once (posted) or handed over one by one (sent, so
// that every one is handled): the time until the readings show the last one,
// its paints included.
Burst timeBursts(int count, bool posted) {
  HWND box = at(MainControl::图片框1).handle();
  ControlRef reading = at(MainControl::编辑框_当前坐标);
  std::vector<double> times;
  bool lastShown = true;
  for (int b = 0; b < count; ++b) {
    int x = 0, y = 0;
    double start = nowMs();
    for (int i = 0; i < kBurst; ++i) {
      x = 40 + (b * 7 + i * 37) % 1000;
      y = 40 + (b * 11 + i * 83) % 2300;
      if (posted)
        PostMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
      else
        SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    processPendingEvents();
    times.push_back(nowMs() - start);
    lastShown = lastShown && reading.text() == text::fromInt(x) + "," + text::fromInt(y);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front(), lastShown};
}

}  // namespace

int main() {
  SetCursorPos(1, 1);  // a resting cursor over the picture would add moves of its own
  createGlobals();
  initLockModule();
  loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
  at(MainControl::选择夹EX1).setCurrentTab(5);

  BitmapImage screen;
  screen.createBlank(1080, 2400);
  for (int y = 0; y < 2400; ++y)
    for (int x = 0; x < 1080; ++x) screen.setPixel(x, y, RGB(x & 255, y & 255, (x + y) & 255));
  at(MainControl::图片框1).setPicture(screen.saveToBytes("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}"));
  processPendingEvents();
  reloadPictureTools();
  processPendingEvents();
  std::printf("Magnifier: one mouse move over a %dx%d screenshot (pixel read, five controls, magnifier),\n"
              "paints included, median and slowest of 201 moves:\n",
              pictureWidth, pictureHeight);

  HWND box = at(MainControl::图片框1).handle();
  for (int round = 0; round < 2; ++round) {  // the first round warms caches up
    Timing quick = timeMoves(201, [&](int x, int y) { SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); });
    Timing whole = timeMoves(201, wholePictureMove);
    if (round == 0) continue;
    std::printf("  copying only the square  %7.3f ms  (slowest %7.3f ms)  goal under 2 ms when quiet: %s\n",
                quick.median, quick.slowest, quick.median < 2.0 ? "met" : "MISSED");
    std::printf("  whole-picture snapshot   %7.3f ms  (slowest %7.3f ms)  ratio %.1f\n", whole.median, whole.slowest,
                whole.median / quick.median);
    Timing read = timeMoves(201, [](int x, int y) { pictureImage->getPixel(x, y); });
    Timing magnifier = timeMoves(201, [](int x, int y) { refreshMagnifier(x, y); });
    Timing wholeMagnifier = timeMoves(201, [](int x, int y) {
      magnifyThroughWholeSnapshot(magnifierDc, pictureDc, pictureWidth, pictureHeight, x, y, memoryDc.get());
      drawMagnifierGridPixelByPixel(0, magnifierDc);
      at(MainControl::图片框2).redraw();
    });
    Timing forced = timeMoves(201, [](int x, int y) {
      magnifyAround(magnifierDc, pictureDc, pictureWidth, pictureHeight, x, y, memoryDc.get());
      drawMagnifierGrid(0, magnifierDc);
      at(MainControl::图片框2).redraw();
    });
    Timing filled = timeMoves(201, [](int, int) { drawMagnifierGrid(0, magnifierDc); });
    Timing pixels = timeMoves(201, [](int, int) { drawMagnifierGridPixelByPixel(0, magnifierDc); });
    Timing controls = timeMoves(201, [](int x, int y) {
      at(MainControl::编辑框_当前坐标).setText(text::fromInt(x) + "," + text::fromInt(y));
      at(MainControl::编辑框_RGB).setText(text::fromInt(x & 255) + "," + text::fromInt(y & 255) + ",0");
      at(MainControl::编辑框_当前颜色).setText(text::fromInt(x * y));
      at(MainControl::编辑框_颜色16).setText(toHexText(x * y, true));
      at(MainControl::标签_颜色).setBackColor(static_cast<COLORREF>(x * y));
    });
    // Nothing changes and nothing new is drawn: what is left is the paint
    // cycle of each window a move repaints, the floor under one move.
    Timing paintsAlone = timeMoves(201, [](int, int) {
      for (MainControl id : {MainControl::编辑框_当前坐标, MainControl::编辑框_RGB, MainControl::编辑框_当前颜色,
                             MainControl::编辑框_颜色16, MainControl::标签_颜色, MainControl::图片框2})
        at(id).invalidate();
    });
    std::printf("  of which: five controls written and painted %7.3f ms\n", controls.median);
    std::printf("           the six windows' paint cycles alone (nothing changed) %7.3f ms\n", paintsAlone.median);
    std::printf("           pixel read %7.3f ms, magnifier alone %7.3f ms (whole-picture snapshot %7.3f ms,\n"
                "           painted before the call returns %7.3f ms)\n",
                read.median, magnifier.median, wholeMagnifier.median, forced.median);
    std::printf("           grid with the marks filled %7.3f ms (set pixel by pixel %7.3f ms)\n", filled.median,
                pixels.median);
  }

  std::printf("A burst of %d mouse moves queued at once: time until the readings show the last move,\n"
              "paints included, median and best of 21 bursts:\n",
              kBurst);
  for (int round = 0; round < 2; ++round) {
    Burst posted = timeBursts(21, true);
    Burst sent = timeBursts(21, false);
    if (round == 0) continue;
    std::printf("  posted at once           %7.2f ms  (best %7.2f ms)  last move shown: %s  "
                "goal under 50 ms when quiet: %s\n",
                posted.median, posted.best, posted.lastShown ? "yes" : "NO", posted.median < 50.0 ? "met" : "MISSED");
    std::printf("  sent one by one          %7.2f ms  (best %7.2f ms)  last move shown: %s  (every move handled)\n",
                sent.median, sent.best, sent.lastShown ? "yes" : "NO");
  }

  mainWindow.destroy();
  while (mainWindow.exists()) processPendingEvents();
  releasePictureDcs();
  destroyGlobals();
  return 0;
}
