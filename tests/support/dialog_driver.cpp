#include "tests/support/dialog_driver.h"

#include <dlgs.h>

#include "tests/support/wait.h"

namespace {

BOOL CALLBACK findDialog(HWND w, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(w)) {
    *reinterpret_cast<HWND*>(lp) = w;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DialogDriver::DialogDriver(std::string fileName, std::function<void()> whileOpen, int searchMs)
    : fileName_(std::move(fileName)), whileOpen_(std::move(whileOpen)), searchMs_(searchMs) {
  thread_ = std::thread([this] { run(); });
}

DialogDriver::~DialogDriver() { finish(); }

DialogView DialogDriver::finish() {
  if (thread_.joinable()) {
    // The dialog has come and gone by now if it was going to: a driver that
    // still looks would only wait out its search.
    stop_ = true;
    thread_.join();
  }
  return view_;
}

void DialogDriver::run() {
  // Each look walks every window of the session: a pause between looks
  // keeps the driver from crowding the tests beside it. The bounds are
  // times, not counts of looks, which a busy machine would stretch.
  HWND dialog = nullptr;
  const DWORD searchStart = GetTickCount();
  for (;;) {
    if (stop_) return;
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog) break;
    if (GetTickCount() - searchStart >= static_cast<DWORD>(searchMs_)) return;
    Sleep(50);
  }
  found_ = true;
  // The dialog fills its controls after it shows: wait until the name box is there.
  HWND name = nullptr;
  const DWORD nameStart = GetTickCount();
  for (;;) {
    name = GetDlgItem(dialog, cmb13);
    if (!name) name = GetDlgItem(dialog, edt1);
    if (name || GetTickCount() - nameStart >= static_cast<DWORD>(kEventWaitMs)) break;
    Sleep(50);
  }
  // The dialog fills its title and lists before it shows; a message it has
  // handled since says that it has also entered its own loop.
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, kEventWaitMs, &answer);
  char title[256] = {};
  GetWindowTextA(dialog, title, sizeof title);
  view_.title = title;
  if (HWND types = GetDlgItem(dialog, cmb1)) {
    int n = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char item[256] = {};
      SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      view_.filterItems.push_back(item);
    }
    view_.filterSelected = static_cast<int>(SendMessageA(types, CB_GETCURSEL, 0, 0));
  }
  if (whileOpen_) whileOpen_();
  if (fileName_.empty()) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    return;
  }
  SetWindowTextA(name, fileName_.c_str());
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}
