// Waiting on the thread that owns the windows under test. Workers write those
// windows through this thread's messages, so every wait here handles them.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/ui.h"
#include "tests/support/wait.h"

inline const int kPumpWaitMs = kEventWaitMs;

// Handles this thread's messages until done() holds; false when it did not
// within timeoutMs.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kPumpWaitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    processPendingEvents();
    if (done()) return true;
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Handles this thread's messages for ms milliseconds.
inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

// Destroys the window (when it still exists) and handles messages until it is gone.
inline void destroyAndWait(WindowRef window) {
  if (!window.exists()) return;
  window.destroy();
  while (window.exists()) {
    processPendingEvents();
    Sleep(1);
  }
}
