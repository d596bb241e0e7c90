// Finding, reading and closing the message boxes of another process (or of
// this one) from a test.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/wide.h"

namespace dialog_watch {

struct Search {
  DWORD pid;
  HWND found;
};

inline BOOL CALLBACK visit(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid == s->pid && lstrcmpW(cls, L"#32770") == 0 && IsWindowVisible(hwnd)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The first visible message box of the process, waiting up to timeoutMs.
inline HWND waitForBox(DWORD pid, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    Search s{pid, nullptr};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(50);
  }
}

struct WindowSearch {
  DWORD pid;
  const std::wstring* caption;
  HWND found;
};

inline BOOL CALLBACK visitTopLevel(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<WindowSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  if (pid == s->pid && *s->caption == title && IsWindowVisible(hwnd)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of the process with exactly this caption,
// waiting up to timeoutMs; nullptr when none appears.
inline HWND waitForWindow(DWORD pid, std::string_view caption, DWORD timeoutMs) {
  std::wstring wanted = toWide(caption);
  DWORD start = GetTickCount();
  for (;;) {
    WindowSearch s{pid, &wanted, nullptr};
    EnumWindows(visitTopLevel, reinterpret_cast<LPARAM>(&s));
    if (s.found || GetTickCount() - start > timeoutMs) return s.found;
    Sleep(50);
  }
}

inline std::string caption(HWND box) {
  wchar_t text[512] = {};
  GetWindowTextW(box, text, 512);
  return fromWide(text);
}

// The message text of a MessageBox (its static control has the id 0xFFFF).
inline std::string text(HWND box) {
  wchar_t t[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, t, 2048);
  return fromWide(t);
}

inline void close(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

}  // namespace dialog_watch
