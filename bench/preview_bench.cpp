// The live preview against its floor, and whether the preview and the poller
// hold their resources flat.
//
// Floor: a bare loop that captures the same 1080 x 2400 PNG through the fake
// adb and decodes it as the preview does. Preview: the real preview worker
// writing the real main window, which decodes and paints each frame.
// Resources: private bytes, handles and GDI objects after the first 100 and
// after 1000 preview frames, and after 500 and 1500 poll passes.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "app/device_poller.h"
#include "app/device_state.h"
#include "app/device_view.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "bench/timing.h"
#include "bridge/adb_client.h"
#include "picture/bitmap_image.h"
#include "platform/gdiplus_picture.h"
#include "platform/picture_decode.h"
#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"

namespace {

constexpr int kSeconds = 15;
const char* kShot = "-s SER shell screencap -p";

struct Usage {
  double privateMb;
  int handles;
  DWORD gdiObjects;
};

// Private bytes as the address space shows them: committed private regions.
// (Wine reports no process memory counters.)
double privateMegabytes() {
  double total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += static_cast<double>(info.RegionSize);
    char* next = static_cast<char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return total / 1048576.0;
}

// Open kernel handles, found by asking each possible value (Wine reports no
// handle count either). A few handles come and go between two scans even
// while the program waits, so the count is the least of a few scans.
int openHandles() {
  int least = 0;
  for (int scan = 0; scan < 5; ++scan) {
    if (scan > 0) Sleep(20);
    int count = 0;
    for (std::uintptr_t h = 4; h < 0x20000; h += 4) {
      DWORD flags = 0;
      if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++count;
    }
    if (scan == 0 || count < least) least = count;
  }
  return least;
}

Usage usage() { return {privateMegabytes(), openHandles(), GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)}; }

// Handles this thread's messages (the workers write and paint through them)
// until done() holds.
template <class Done>
void pumpUntil(Done done) {
  while (!done()) {
    processPendingEvents();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void printUsage(const char* what, const Usage& first, const Usage& last) {
  auto change = [](double a, double b) { return a > 0 ? (b - a) / a * 100.0 : 0.0; };
  std::printf("  %-14s private %7.1f -> %7.1f MB (%+5.1f %%)  handles %5d -> %5d (%+5.1f %%)  goal: within 5 %%",
              what, first.privateMb, last.privateMb, change(first.privateMb, last.privateMb), first.handles,
              last.handles, change(first.handles, last.handles));
  // Wine keeps no count of GDI objects; Windows does.
  if (first.gdiObjects)
    std::printf("  GDI objects %lu -> %lu", static_cast<unsigned long>(first.gdiObjects),
                static_cast<unsigned long>(last.gdiObjects));
  std::printf("\n");
}

void manyPasses(int count) {
  for (int i = 0; i < count && !stopRequested(); ++i) pollPass();
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  createGlobals();
  initLockModule();
  FakeAdb fake;
  // A screen-sized picture of some detail, as a device would send it.
  BitmapImage source;
  source.loadFromBytes(pictureBytes(kPhonePng, kPhonePngSize));
  Bytes big = source.resize(1080, 2400);
  std::string file = fake.file("screen.png");
  writeFileBytes(file, std::string(big.begin(), big.end()));
  fake.on(Match::exact(kShot), Reply().outFile(file));
  fake.on(Match::exact("devices"))
      .reply(Reply().out("List of devices attached\r\nSER\tdevice\r\n\r\n"))
      .reply(Reply().out("List of devices attached\r\n\r\n"))
      .cycle();
  fake.on(Match::exact("-s SER shell getprop ro.product.model"), Reply().out("Bench\r\n"));
  adbClient->setAdbPath(FakeAdb::programPath());
  pollPaused = 1;  // the poller waits; the passes below run on their own
  currentDeviceIndex = 1;  // no automatic selection: the preview below is the only one
  loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
  startWorker(manyPasses, 1);  // lists the device as entry 1
  pumpUntil([] { return runningWorkerCount() <= 1 && devices->size() == 1; });

  std::printf("Live preview of a %zu-byte 1080 x 2400 PNG served at once (%d s each):\n", big.size(), kSeconds);
  int frames = 0;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < kSeconds * 1000u) {
    Bytes png = adbClient->captureScreenPng(*devices->at(1));
    GdiplusPicture decoded(decodePictureFile(png));
    if (!decoded.empty()) ++frames;
  }
  double bare = frames / static_cast<double>(kSeconds);

  int before = fake.runCount(Match::exact(kShot));
  Worker preview = startWorker(screenPreview, 1);
  start = GetTickCount();
  pumpUntil([&] { return GetTickCount() - start >= kSeconds * 1000u; });
  double live = (fake.runCount(Match::exact(kShot)) - before) / static_cast<double>(kSeconds);
  std::printf("  bare capture and decode %6.2f frames/s\n", bare);
  {
    HWND box = mainWindow[MainControl::图片框EX1].handle();
    mainWindow[MainControl::图片框EX1].setPicture(adbClient->captureScreenPng(*devices->at(1)));
    processPendingEvents();
    double t0 = nowMs();
    for (int i = 0; i < 5; ++i) RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::printf("  paint of the picture control %6.1f ms\n", (nowMs() - t0) / 5);
  }
  {
    // Where a frame's time goes.
    Bytes png = adbClient->captureScreenPng(*devices->at(1));
    double t0 = nowMs();
    for (int i = 0; i < 5; ++i) adbClient->captureScreenPng(*devices->at(1));
    double t1 = nowMs();
    for (int i = 0; i < 5; ++i) GdiplusPicture decoded(decodePictureFile(png));
    double t2 = nowMs();
    GdiplusPicture decoded(decodePictureFile(png));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 255, 440);
    HGDIOBJ old = SelectObject(memory, canvas);
    for (int i = 0; i < 5; ++i) decoded.draw(memory, 0, 0, 255, 440);
    double t3 = nowMs();
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    std::printf("  one frame: capture %6.1f ms, decode %6.1f ms, drawing at 255 x 440 %6.1f ms\n", (t1 - t0) / 5,
                (t2 - t1) / 5, (t3 - t2) / 5);
  }
  std::printf("  preview (capture, set, decode, paint) %6.2f frames/s   floor/preview %5.2f (goal 1.20 or less)\n",
              live, live > 0 ? bare / live : 0.0);

  std::printf("\nResources (private bytes, handles, GDI objects):\n");
  int base = fake.runCount(Match::exact(kShot));
  pumpUntil([&] { return fake.runCount(Match::exact(kShot)) - base >= 100; });
  Usage after100 = usage();
  pumpUntil([&] { return fake.runCount(Match::exact(kShot)) - base >= 1000; });
  Usage after1000 = usage();
  preview.requestStop();
  stopAllWorkers(30000);
  printUsage("preview frames", after100, after1000);

  // The first poll passes open five handles that the process then keeps (two
  // threads and their events among them): 55 before the first pass, 60 from
  // the tenth on. Over 10,000 passes the count then stayed flat (single scans
  // read 64 to 68 throughout, the worker that ran the passes still ending).
  // So the figure starts once that has settled, after 500 passes, and spans
  // 1000 more.
  Usage beforePolling = usage();
  startWorker(manyPasses, 500);
  pumpUntil([] { return runningWorkerCount() <= 1; });  // the paused poller stays
  Usage settled = usage();
  startWorker(manyPasses, 1000);
  pumpUntil([] { return runningWorkerCount() <= 1; });
  Usage later = usage();
  std::printf("  (handles before the first poll pass %d)\n", beforePolling.handles);
  printUsage("poll passes", settled, later);

  mainWindow.destroy();
  pumpUntil([] { return !mainWindow.exists(); });
  stopAllWorkers(30000);
  destroyGlobals();
  return 0;
}
