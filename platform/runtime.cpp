/*
 * Holds the run time's process-wide state: the program's folder and the current directory read
 * from the system, start-up, and a mutex-guarded list of routines to run at the end. endProgram
 * runs that list at most once, and an atomic flag records this for shutdownBegun.
 */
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

std::wstring programDirectoryWide() {
  // Long paths (up to 32767 characters) are possible; grow until the name fits.
  std::wstring p(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, p.data(), static_cast<DWORD>(p.size()));
    if (n == 0) return {};
    // A result equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call repeats.
    if (n < p.size()) {
      p.resize(n);
      break;
    }
    if (p.size() >= 32768) return {};
    p.resize(p.size() * 2);
  }
  size_t slash = p.find_last_of(L"\\/");
  if (slash != std::wstring::npos) p.resize(slash);
  return p;
}

std::string programDirectory() { return fromWide(programDirectoryWide()); }

bool programDirectoryFitsCodePage() { return fitsCodePage(programDirectoryWide()); }

std::wstring currentDirectoryWide() {
  DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  DWORD got = n ? GetCurrentDirectoryW(n, dir.data()) : 0;
  // If the directory grew between the two calls and no longer fits, or the call failed, the result
  // is empty.
  dir.resize(got < n ? got : 0);
  // Requiring more than three characters keeps the backslash of a root such as C:\.
  if (dir.size() > 3 && dir.back() == L'\\') dir.pop_back();
  return dir;
}

void startRuntime() {
  installCrashReport();
  // Straight from the wide name: a trip through code page 936 would lose the
  // characters it lacks and leave the current directory elsewhere.
  SetCurrentDirectoryW(programDirectoryWide().c_str());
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
    // The list is swapped out under the lock and run outside it, so a routine that registers
    // another one does not deadlock.
    toRun.swap(routines);
  }
  for (auto* r : toRun) r();
}

bool shutdownBegun() { return ending.load(); }

int messageBox(std::string_view text, unsigned flags, std::string_view title) {
  return MessageBoxW(nullptr, toWide(text).c_str(), toWide(title).c_str(), flags | MB_TASKMODAL);
}
