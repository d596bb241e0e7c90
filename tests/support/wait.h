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
#include <optional>
#include <string>

#include "platform/environment.h"

// Where every program runs many times slower than here (the 32-bit suite
// under an emulator), the bound grows by the whole number, in digits alone,
// in the environment variable KESTRELPAD_WAIT_SCALE. Anything else there
// (nothing, an empty text, a sign, blanks or other characters, a number below
// 1) counts as 1; a number above kMostWaitScale counts as that, so that a
// mistyped scale cannot turn a missing event into a wait of days.
inline constexpr int kMostWaitScale = 20;

inline int waitScaleFrom(const char* text) {
  if (!text || !*text) return 1;
  int n = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return 1;
    if (n <= kMostWaitScale) n = n * 10 + (*c - '0');  // beyond the cap the rest no longer matters
  }
  if (n < 1) return 1;
  return n > kMostWaitScale ? kMostWaitScale : n;
}

// Read once per program, from the environment the program started with (Wine
// passes the Unix environment on).
inline int waitScale() {
  static const int scale = [] {
    const std::optional<std::string> text = environmentVariable(L"KESTRELPAD_WAIT_SCALE");
    return waitScaleFrom(text ? text->c_str() : nullptr);
  }();
  return scale;
}

// Far beyond what any awaited step takes, even on a loaded machine (times
// the scale).
inline const int kEventWaitMs = 60000 * waitScale();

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
