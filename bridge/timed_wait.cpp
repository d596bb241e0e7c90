#include "bridge/timed_wait.h"

#include <windows.h>

#include <limits>

#include "platform/handle_owner.h"

namespace {

// Dispatches every message waiting in the calling thread's queue (wide, as
// the windows are, so typed text never passes through the ANSI code page). A quit
// request belongs to the thread's own message loop: it is taken out (so the
// wait does not wake for it again and again) and its code handed back, for the
// caller to post again once the wait is over.
bool dispatchPendingMessages(WPARAM& quitCode) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitCode = msg.wParam;
      return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

// Every kind of input, posted, timer, paint, sent and hot-key message.
constexpr DWORD kWakeMask = 0xFF;

// Waits on the tick count when no timer can be had, so that a caller in a
// loop still waits instead of spinning.
bool waitByTickCount(std::int64_t dueTime, WPARAM& quitCode) {
  if (dueTime >= 0) return false;
  ULONGLONG total = static_cast<ULONGLONG>(-(dueTime / 10000));
  ULONGLONG start = GetTickCount64();
  for (;;) {
    ULONGLONG spent = GetTickCount64() - start;
    if (spent >= total) return false;
    ULONGLONG left = total - spent;
    DWORD step = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left);
    if (MsgWaitForMultipleObjectsEx(0, nullptr, step, kWakeMask, MWMO_INPUTAVAILABLE) ==
            WAIT_OBJECT_0 &&
        dispatchPendingMessages(quitCode)) {
      Sleep(static_cast<DWORD>(left > 0x7FFFFFFF ? 0x7FFFFFFF : left));
      return true;
    }
  }
}

}  // namespace

std::int64_t delayDueTime(int amount, int unit) {
  double factor;
  switch (unit) {
    case 0: factor = 1; break;
    case 1: factor = 1000; break;
    case 2: factor = 60000; break;
    case 3: factor = 3600000; break;
    default: factor = unit; break;
  }
  double due = static_cast<double>(amount) * factor * -10000.0;
  // Beyond the 64-bit range the conversion would be undefined; the longest
  // relative wait stands in for anything longer.
  if (due <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
    return std::numeric_limits<std::int64_t>::min();
  if (due >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(due);
}

void delay(int amount, int unit) {
  std::int64_t dueTime = delayDueTime(amount, unit);
  OwnedHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
  HANDLE timerHandle = timer.get();
  LARGE_INTEGER due;
  // The timer reads a positive due time as a date: a small one lies in the
  // past, a large one (a long negative wait) centuries ahead. Any wait of 0
  // or below is due at once.
  due.QuadPart = dueTime < 0 ? dueTime : 0;
  WPARAM quitCode = 0;
  bool quit = false;
  if (!timer || !SetWaitableTimer(timerHandle, &due, 0, nullptr, nullptr, FALSE)) {
    quit = waitByTickCount(dueTime, quitCode);
  } else {
    for (;;) {
      // Input already in the queue wakes the wait too, so nothing that arrived
      // just before it is left lying until the timer is due.
      DWORD r = MsgWaitForMultipleObjectsEx(1, &timerHandle, INFINITE, kWakeMask, MWMO_INPUTAVAILABLE);
      if (r == WAIT_OBJECT_0 + 1) {
        if (!dispatchPendingMessages(quitCode)) continue;
        quit = true;
        WaitForSingleObject(timerHandle, INFINITE);
      }
      // Otherwise the timer is due, or the wait failed and would fail again at once.
      break;
    }
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}
