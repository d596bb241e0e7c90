/*
 * Polls EnumWindows with a filter on process id, visibility, the dialog class "#32770" and an
 * exact title, then reads a found box's title and message and posts IDOK to close it.
 * MessageBoxWatcher runs that search for this process on its own thread, stores the text and
 * whether a box was found, then sets finished_. closed() and text() join that thread before
 * reading found_ and text_, so those fields are only read after the thread has written them.
 */
#include "tests/support/message_boxes.h"

#include "platform/wide.h"
#include "tests/support/wait.h"

namespace {

struct Search {
  DWORD pid;
  bool dialogsOnly;
  const std::wstring* title;  // nullptr: any
  HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match; titles longer than 255 characters come
// back cut short and so never equal the wanted one.
BOOL CALLBACK visit(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t cls[64] = {}, title[256] = {};
  GetClassNameW(hwnd, cls, 64);
  GetWindowTextW(hwnd, title, 256);
  if (s->dialogsOnly && std::wstring(cls) != L"#32770") return TRUE;
  if (s->title && *s->title != title) return TRUE;
  s->found = hwnd;
  return FALSE;
}

HWND waitFor(DWORD pid, bool dialogsOnly, const std::wstring* title, int timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    Search s{pid, dialogsOnly, title};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&s));
    // With timeoutMs 0 the check holds after the first pass, so findMessageBox enumerates exactly
    // once.
    if (s.found || static_cast<int>(GetTickCount() - start) >= timeoutMs) return s.found;
    Sleep(20);
  }
}

}  // namespace

HWND findMessageBox(DWORD pid, const std::string* title) { return waitForMessageBox(pid, 0, title); }

HWND waitForMessageBox(DWORD pid, int timeoutMs, const std::string* title) {
  std::wstring wide = title ? toWide(*title) : std::wstring();
  return waitFor(pid, true, title ? &wide : nullptr, timeoutMs);
}

HWND waitForTopLevelWindow(DWORD pid, std::string_view caption, int timeoutMs) {
  std::wstring wide = toWide(caption);
  return waitFor(pid, false, &wide, timeoutMs);
}

std::string messageBoxTitle(HWND box) {
  wchar_t title[512] = {};
  GetWindowTextW(box, title, 512);
  return fromWide(title);
}

// The static control of a message box that holds its message.
std::string messageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  if (!text) return "";
  wchar_t buf[2048] = {};
  GetWindowTextW(text, buf, 2048);
  return fromWide(buf);
}

void pressOk(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

MessageBoxWatcher::MessageBoxWatcher(std::string title, int timeoutMs)
    : title_(std::move(title)), timeoutMs_(timeoutMs) {
  thread_ = std::thread([this] {
    if (HWND box = waitForMessageBox(GetCurrentProcessId(), timeoutMs_, &title_)) {
      // The box has its text before it shows; a message it has handled since
      // says that it is in its own loop.
      DWORD_PTR answer = 0;
      // The result is ignored: the text is read whether the box answered or the wait timed out.
      SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_NORMAL, kEventWaitMs, &answer);
      text_ = messageBoxText(box);
      found_ = true;
      pressOk(box);
    }
    finished_ = true;
  });
}

MessageBoxWatcher::~MessageBoxWatcher() {
  if (thread_.joinable()) thread_.join();
}

// Every later call finds the thread no longer joinable and returns the stored value.
bool MessageBoxWatcher::closed() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

std::string MessageBoxWatcher::text() {
  if (thread_.joinable()) thread_.join();
  return text_;
}
