#include "platform/threads.h"

namespace {
struct Start {
  void (*plain)() = nullptr;
  void (*withInt)(int) = nullptr;
  int argument = 0;
};

DWORD WINAPI trampoline(void* p) {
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
  if (!h) delete start;
  return h;
}
}  // namespace

bool startThread(void (*routine)()) { return static_cast<bool>(ThreadHandle(launch(new Start{routine, nullptr, 0}))); }

bool startThread(void (*routine)(int), int argument) { return static_cast<bool>(startThreadKept(routine, argument)); }

ThreadHandle startThreadKept(void (*routine)(int), int argument) {
  return ThreadHandle(launch(new Start{nullptr, routine, argument}));
}

bool forceEndThread(const ThreadHandle& thread) {
  return thread && TerminateThread(thread.get(), 0) != 0;
}
