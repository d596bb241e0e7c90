/*
 * Runs a routine on a new thread. The caller packs routine and argument into a heap Start, and
 * CreateThread hands it to trampoline, which takes a copy and frees the block before calling the
 * routine.
 */
#include "platform/threads.h"

#include <windows.h>

#include "platform/handle_owner.h"

namespace {
struct Start {
  void (*plain)() = nullptr;
  void (*withInt)(int) = nullptr;
  int argument = 0;
};

DWORD WINAPI trampoline(void* p) {
  // The block is copied and freed before the routine runs, so a routine that never returns leaks
  // nothing.
  Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  if (start.plain)
    start.plain();
  else
    start.withInt(start.argument);
  return 0;
}

HANDLE launch(Start* start) {
  HANDLE h = CreateThread(nullptr, 0, trampoline, start, 0, nullptr);
  // The thread never started and trampoline will never free the block, so it is freed here.
  if (!h) delete start;
  return h;
}
}  // namespace

bool startThread(void (*routine)()) { return static_cast<bool>(OwnedHandle(launch(new Start{routine, nullptr, 0}))); }

bool startThread(void (*routine)(int), int argument) {
  return static_cast<bool>(OwnedHandle(launch(new Start{nullptr, routine, argument})));
}
