#include "tests/support/message_boxes.h"

#include <windows.h>

#include "platform/wide.h"

namespace {

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK findBox(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return TRUE;
  wchar_t cls[64] = {}, title[256] = {};
  GetClassNameW(hwnd, cls, 64);
  GetWindowTextW(hwnd, title, 256);
  if (std::wstring(cls) == L"#32770" && s->title == title) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The static control of a message box that holds its message.
std::wstring boxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  if (!text) return L"";
  wchar_t buf[2048] = {};
  GetWindowTextW(text, buf, 2048);
  return buf;
}

}  // namespace

MessageBoxWatcher::MessageBoxWatcher(std::string title, int timeoutMs)
    : title_(std::move(title)), timeoutMs_(timeoutMs) {
  thread_ = std::thread([this] {
    Search s{toWide(title_)};
    for (int waited = 0; waited < timeoutMs_ && !s.found; waited += 20) {
      EnumWindows(findBox, reinterpret_cast<LPARAM>(&s));
      if (!s.found) Sleep(20);
    }
    if (!s.found) return;
    Sleep(50);  // let the box finish laying out its text
    text_ = fromWide(boxText(s.found));
    found_ = true;
    PostMessageW(s.found, WM_COMMAND, IDOK, 0);
  });
}

MessageBoxWatcher::~MessageBoxWatcher() {
  if (thread_.joinable()) thread_.join();
}

bool MessageBoxWatcher::closed() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

std::string MessageBoxWatcher::text() {
  if (thread_.joinable()) thread_.join();
  return text_;
}
