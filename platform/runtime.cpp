#include "platform/runtime.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/runtime_fault.h"
#include "platform/wide.h"

namespace {
std::atomic<bool> ending{false};
std::mutex routinesMutex;
std::vector<void (*)()> routines;
}  // namespace

std::string programDirectory() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring p(path, n);
  size_t slash = p.find_last_of(L"\\/");
  if (slash != std::wstring::npos) p.resize(slash);
  return fromWide(p);
}

void startRuntime() {
  installCrashReport();
  SetCurrentDirectoryW(toWide(programDirectory()).c_str());
}

void atProgramEnd(void (*routine)()) {
  std::lock_guard lock(routinesMutex);
  routines.push_back(routine);
}

void endProgram() {
  if (ending.exchange(true)) return;
  std::vector<void (*)()> toRun;
  {
    std::lock_guard lock(routinesMutex);
    toRun.swap(routines);
  }
  for (auto* r : toRun) r();
}

bool shutdownBegun() { return ending.load(); }

int messageBox(std::string_view text, unsigned flags, std::string_view title) {
  return MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), flags | MB_TASKMODAL);
}
