// The layer's table from control windows to their control objects.
//
// Windows live on several threads (the install window has a worker of its
// own), so the table is shared and guarded by a slim reader-writer lock:
// lookups, one or more per message, take it shared and stay in the process;
// entries come and go, exclusively, only as control windows are made and
// destroyed. An entry records its window's thread and only that thread finds
// it, because only that thread destroys the control.
#include <windows.h>

#include <unordered_map>

#include "platform/ui_internal.h"

namespace ui_detail {
namespace {

struct Entry {
  Control* control;
  DWORD thread;
};

struct Table {
  SRWLOCK lock = SRWLOCK_INIT;
  std::unordered_map<HWND, Entry> entries;
};

// Never destroyed: a window may still go after the program's static objects.
Table& table() {
  static Table* const instance = new Table;
  return *instance;
}

}  // namespace

void enterControl(HWND hwnd, Control& control) {
  Table& t = table();
  AcquireSRWLockExclusive(&t.lock);
  t.entries[hwnd] = {&control, GetCurrentThreadId()};
  ReleaseSRWLockExclusive(&t.lock);
}

Control* controlOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  Table& t = table();
  Control* found = nullptr;
  AcquireSRWLockShared(&t.lock);
  auto it = t.entries.find(hwnd);
  if (it != t.entries.end() && it->second.thread == GetCurrentThreadId()) found = it->second.control;
  ReleaseSRWLockShared(&t.lock);
  return found;
}

void releaseControlWindow(HWND hwnd) {
  Table& t = table();
  Control* control = nullptr;
  AcquireSRWLockExclusive(&t.lock);
  auto it = t.entries.find(hwnd);
  if (it != t.entries.end()) {
    control = it->second.control;
    t.entries.erase(it);
  }
  ReleaseSRWLockExclusive(&t.lock);
  if (control && control->hwnd == hwnd) control->hwnd = nullptr;
}

Control::~Control() {
  // A control outlives its window; should it ever go first, its entry goes
  // with it, so that no lookup finds a deleted control.
  if (!hwnd) return;
  Table& t = table();
  AcquireSRWLockExclusive(&t.lock);
  auto it = t.entries.find(hwnd);
  if (it != t.entries.end() && it->second.control == this) t.entries.erase(it);
  ReleaseSRWLockExclusive(&t.lock);
}

}  // namespace ui_detail
