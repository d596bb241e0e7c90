// A stand-in taskbar for the notification-area clean-up tests: the window
// tree Shell_TrayWnd / TrayNotifyWnd / SysPager / ToolbarWindow32 and
// NotifyIconOverflowWindow / ToolbarWindow32, whose buttons carry data words
// that point at tray records in this process, owned by live windows, by
// destroyed ones, or 0xFFFFFFFF. Built with the tests' toolchain, it writes
// its button and tray records in the layout of its own width, as a taskbar
// writes them in the system's; the tray records lie at the top of its address
// space, which in a 64-bit stand-in is above 4 GB, where only the whole data
// word finds them.
//
//   tray_helper.exe LOGFILE [MODE]
//
// MODE changes the stand-in:
//   insert-at-5   once the last button of the notification-area toolbar has
//                 been read from outside, a button of a live owner (id 99)
//                 is inserted at position 5, as the taskbar does when a
//                 program adds its icon while the clean-up runs;
//   no-Shell_TrayWnd, no-TrayNotifyWnd, no-SysPager, no-tray-toolbar,
//   no-NotifyIconOverflowWindow, no-overflow-toolbar
//                 the tree lacks that window (the toolbars: their
//                 ToolbarWindow32); what it held hangs from the window above
//                 the gap, a toolbar without any from the holder window.
//
// A 64-bit stand-in whose tray records did not come to lie above 4 GB would
// let a clean-up that cuts the data word to its low half pass: it writes why
// to LOGFILE and ends with 4 before any window stands.
//
// A tree that could not stand (a window or button not made) ends it with 5,
// what failed written to LOGFILE.
//
// It writes LOGFILE.ready once the tree stands. The test sends its
// top-level window of class StandInHolder kCleanUpStarts and kCleanUpEnded
// (tests/tray_helper/stand_in.h) around the clean-up. When that window
// receives WM_CLOSE it writes LOGFILE: one line per deletion in the order they
// came ("tray 5"), then the ids of the buttons left on each toolbar ("left
// tray 100 101 ..."), then how many of the blocks that the clean-up handed to
// TB_GETBUTTON were still allocated once it had ended ("blocks kept 0"), and
// ends. A toolbar message from another thread outside the clean-up (another
// process that took the stand-in for the session's taskbar) is a line of its
// own where it came ("outside the clean-up: tray 0x417 2"), so that it fails
// the test by name instead of changing what the clean-up seems to have done.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/tray_helper/stand_in.h"

namespace {

struct TrayRecord {
  HWND owner;
  char rest[20];
};

// Positions: L live owner, D destroyed owner, N no record (0xFFFFFFFF).
constexpr const char* kTrayLayout = "LLDLNDL";
constexpr const char* kOverflowLayout = "LDL";

constexpr int kRecordCount = 16;
TrayRecord* records = nullptr;
// A 64-bit stand-in keeps its records where only a whole 8-byte address
// reaches them.
constexpr bool kRecordsAbove4GB = sizeof(void*) == 8;
std::string logText;
std::string logPath;
std::string mode;
HWND trayToolbar = nullptr, overflowToolbar = nullptr;
HWND holder = nullptr;
// Between the test's kCleanUpStarts and kCleanUpEnded.
bool cleaning = false;
// The exchange blocks that the clean-up made here for TB_GETBUTTON, and how
// many of them were still allocated when it had ended.
std::vector<void*> blocks;
int blocksKeptAfterCleanUp = 0;
bool inserted = false;
// What first kept the tree from standing, if anything did.
std::string standFailure;

// Notes a step of building the tree that failed (the first one counts).
bool stood(bool ok, const char* what) {
  if (!ok && standFailure.empty())
    standFailure = std::string(what) + " failed with error " + std::to_string(GetLastError()) + "\n";
  return ok;
}

HWND makeOwner(bool live) {
  HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  stood(owner != nullptr, "an owner window");
  if (!live) DestroyWindow(owner);
  return owner;
}

TBBUTTON buttonFor(int id, DWORD_PTR data) {
  TBBUTTON b{};
  b.iBitmap = I_IMAGENONE;
  b.idCommand = id;
  b.fsState = TBSTATE_ENABLED;
  b.fsStyle = BTNS_BUTTON;
  b.dwData = data;
  return b;
}

LRESULT CALLBACK logDeletions(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR name) {
  // A toolbar message sent from another thread while no clean-up is marked:
  // someone else took the stand-in for the session's taskbar. It is served,
  // and named in the log.
  if (InSendMessage() && !cleaning && m >= WM_USER && m < WM_APP) {
    char line[96];
    std::snprintf(line, sizeof line, "outside the clean-up: %s 0x%x %d\n", reinterpret_cast<const char*>(name), m,
                  static_cast<int>(wp));
    logText += line;
    return DefSubclassProc(w, m, wp, lp);
  }
  if (m == TB_DELETEBUTTON) {
    logText += reinterpret_cast<const char*>(name);
    logText += " " + std::to_string(static_cast<int>(wp)) + "\n";
  }
  if (m != TB_GETBUTTON || !InSendMessage()) return DefSubclassProc(w, m, wp, lp);
  // Sent from outside: by the clean-up, into its exchange block.
  void* block = reinterpret_cast<void*>(lp);
  bool known = false;
  for (void* b : blocks) known = known || b == block;
  if (!known) blocks.push_back(block);
  LRESULT result = DefSubclassProc(w, m, wp, lp);
  int count = static_cast<int>(SendMessageA(w, TB_BUTTONCOUNT, 0, 0));
  if (mode == "insert-at-5" && w == trayToolbar && !inserted && static_cast<int>(wp) == count - 1) {
    inserted = true;
    TrayRecord& r = records[kRecordCount - 1];
    r.owner = makeOwner(true);
    TBBUTTON b = buttonFor(99, reinterpret_cast<DWORD_PTR>(&r));
    SendMessageA(w, TB_INSERTBUTTONA, 5, reinterpret_cast<LPARAM>(&b));
  }
  return result;
}

// The blocks still allocated: a released one reads as free memory. Counted
// as the clean-up ends, before this process handles anything else that could
// take a released block's place.
int blocksKept() {
  int kept = 0;
  for (void* b : blocks) {
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(b, &info, sizeof info) == sizeof info && info.State != MEM_FREE) ++kept;
  }
  return kept;
}

std::string buttonsLeft(HWND toolbar, const char* name) {
  std::string line = std::string("left ") + name;
  int n = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    TBBUTTON b{};
    SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&b));
    line += " " + std::to_string(b.idCommand);
  }
  return line + "\n";
}

void writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

LRESULT CALLBACK trayProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (w == holder && m == kCleanUpStarts) {
    cleaning = true;
    return 1;
  }
  if (w == holder && m == kCleanUpEnded) {
    cleaning = false;
    blocksKeptAfterCleanUp = blocksKept();
    return 1;
  }
  if (m == WM_CLOSE) {
    // Only the test closes the stand-in, through its own window; a taskbar
    // window asked to close by anyone else stays.
    if (w != holder) return 0;
    std::string kept = "blocks kept " + std::to_string(blocksKeptAfterCleanUp) + "\n";
    writeFile(logPath, logText + buttonsLeft(trayToolbar, "tray") + buttonsLeft(overflowToolbar, "overflow") + kept);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

void registerClass(const char* name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = trayProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name;
  stood(RegisterClassA(&wc) != 0, name);
}

HWND makeWindow(const char* cls, HWND parent) {
  // Topmost, so that a search by class finds this tree before any taskbar
  // the desktop may have of its own.
  HWND w = CreateWindowExA(parent ? 0 : WS_EX_TOPMOST, cls, "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
  stood(w != nullptr, cls);
  return w;
}

HWND makeToolbar(HWND parent, const char* layout, int firstId, int& nextRecord, const char* name) {
  HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  if (!stood(toolbar != nullptr, name)) return nullptr;
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  for (int i = 0; layout[i]; ++i) {
    DWORD_PTR data = static_cast<DWORD_PTR>(0xFFFFFFFF);
    if (layout[i] != 'N') {
      TrayRecord& r = records[nextRecord++];
      r.owner = makeOwner(layout[i] == 'L');
      data = reinterpret_cast<DWORD_PTR>(&r);
    }
    TBBUTTON b = buttonFor(firstId + i, data);
    stood(SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b)) != 0, "a button");
  }
  stood(SetWindowSubclass(toolbar, logDeletions, 1, reinterpret_cast<DWORD_PTR>(name)), "the subclass");
  return toolbar;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  logPath = argv[1];
  if (argc > 2) mode = argv[2];
  records = static_cast<TrayRecord*>(VirtualAlloc(nullptr, kRecordCount * sizeof(TrayRecord),
                                                 MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
  if (!records) return 3;
  if (kRecordsAbove4GB && std::uint64_t{reinterpret_cast<std::uintptr_t>(records)} < (std::uint64_t{1} << 32)) {
    char text[96];
    std::snprintf(text, sizeof text, "tray records at %p, below 4 GB\n", static_cast<void*>(records));
    writeFile(logPath, text);
    return 4;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  stood(InitCommonControlsEx(&icc), "the common controls");
  for (const char* cls : {"Shell_TrayWnd", "TrayNotifyWnd", "SysPager", "NotifyIconOverflowWindow", kStandInHolderClass})
    registerClass(cls);

  int nextRecord = 0;
  // A window left out of a chain leaves the next one to the window above the
  // gap; a toolbar left out goes to the holder, a top-level window of no
  // taskbar class, which also takes the WM_CLOSE that ends the stand-in.
  holder = makeWindow(kStandInHolderClass, nullptr);
  auto chain = [&](std::initializer_list<const char*> classes, const char* toolbarName) {
    HWND parent = nullptr;
    for (const char* cls : classes)
      if (mode != std::string("no-") + cls) parent = makeWindow(cls, parent);
    return !parent || mode == std::string("no-") + toolbarName ? holder : parent;
  };
  trayToolbar = makeToolbar(chain({"Shell_TrayWnd", "TrayNotifyWnd", "SysPager"}, "tray-toolbar"), kTrayLayout, 100,
                            nextRecord, "tray");
  overflowToolbar = makeToolbar(chain({"NotifyIconOverflowWindow"}, "overflow-toolbar"), kOverflowLayout, 200,
                                nextRecord, "overflow");
  if (!standFailure.empty()) {
    writeFile(logPath, standFailure);
    return 5;
  }
  writeFile(logPath + ".ready", std::to_string(GetCurrentProcessId()));

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
