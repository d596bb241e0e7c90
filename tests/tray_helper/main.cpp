// A stand-in taskbar for the notification-area clean-up tests: the window
// tree Shell_TrayWnd / TrayNotifyWnd / SysPager / ToolbarWindow32 and
// NotifyIconOverflowWindow / ToolbarWindow32, whose buttons carry data words
// that point at tray records in this process, owned by live windows, by
// destroyed ones, or 0xFFFFFFFF.
//
//   tray_helper.exe LOGFILE
//
// It writes LOGFILE.ready once the tree stands. When its Shell_TrayWnd
// receives WM_CLOSE it writes LOGFILE: one line per deletion in the order
// they came ("tray 5"), then the ids of the buttons left on each toolbar
// ("left tray 100 101 ..."), and ends.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TrayRecord {
  HWND owner;
  char rest[20];
};

// Positions: L live owner, D destroyed owner, N no record (0xFFFFFFFF).
constexpr const char* kTrayLayout = "LLDLNDL";
constexpr const char* kOverflowLayout = "LDL";

TrayRecord records[16];
std::string logText;
std::string logPath;
HWND trayToolbar = nullptr, overflowToolbar = nullptr;

LRESULT CALLBACK logDeletions(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR name) {
  if (m == TB_DELETEBUTTON) {
    logText += reinterpret_cast<const char*>(name);
    logText += " " + std::to_string(static_cast<int>(wp)) + "\n";
  }
  return DefSubclassProc(w, m, wp, lp);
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
  if (m == WM_CLOSE) {
    writeFile(logPath, logText + buttonsLeft(trayToolbar, "tray") + buttonsLeft(overflowToolbar, "overflow"));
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
  RegisterClassA(&wc);
}

HWND makeWindow(const char* cls, HWND parent) {
  // Topmost, so that a search by class finds this tree before any taskbar
  // the desktop may have of its own.
  return CreateWindowExA(parent ? 0 : WS_EX_TOPMOST, cls, "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

HWND makeToolbar(HWND parent, const char* layout, int firstId, int& nextRecord, const char* name) {
  HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  for (int i = 0; layout[i]; ++i) {
    TBBUTTON b{};
    b.iBitmap = I_IMAGENONE;
    b.idCommand = firstId + i;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON;
    if (layout[i] == 'N') {
      b.dwData = static_cast<DWORD_PTR>(0xFFFFFFFF);
    } else {
      HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
      TrayRecord& r = records[nextRecord++];
      r.owner = owner;
      if (layout[i] == 'D') DestroyWindow(owner);
      b.dwData = reinterpret_cast<DWORD_PTR>(&r);
    }
    SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
  }
  SetWindowSubclass(toolbar, logDeletions, 1, reinterpret_cast<DWORD_PTR>(name));
  return toolbar;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  logPath = argv[1];
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  for (const char* cls : {"Shell_TrayWnd", "TrayNotifyWnd", "SysPager", "NotifyIconOverflowWindow"}) registerClass(cls);

  int nextRecord = 0;
  HWND tray = makeWindow("Shell_TrayWnd", nullptr);
  HWND notify = makeWindow("TrayNotifyWnd", tray);
  HWND pager = makeWindow("SysPager", notify);
  trayToolbar = makeToolbar(pager, kTrayLayout, 100, nextRecord, "tray");
  HWND overflow = makeWindow("NotifyIconOverflowWindow", nullptr);
  overflowToolbar = makeToolbar(overflow, kOverflowLayout, 200, nextRecord, "overflow");
  writeFile(logPath + ".ready", std::to_string(GetCurrentProcessId()));

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
