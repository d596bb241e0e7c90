// Waiting in a test for what another thread or process does, on a machine
// that may be busy with other tests: waits end on the event itself, with a
// bound that only says "it never came".
//
// To show that another thread is held (by a lock, a wait, a child that does
// not end), the thread marks the point just before it blocks, the test waits
// for that mark, then gives the thread a little while in which it would get
// past, were it not held, and only then asserts that it has not. A thread that
// is slow to get past only makes that check weaker: a sound program never
// fails it.
#pragma once

#include <windows.h>

#include <functional>

// Far beyond what any awaited step takes, even on a loaded machine.
inline constexpr int kEventWaitMs = 60000;

// Waits (without handling messages) until done() holds; false when it did not
// within timeoutMs.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = kEventWaitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= static_cast<DWORD>(timeoutMs)) return done();
    Sleep(1);
  }
}

// The little while in which a thread that has marked the point before its
// blocking call would get past that call, were it not held.
inline void giveTimeToGetPast() { Sleep(100); }
