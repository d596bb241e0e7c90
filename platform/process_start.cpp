/*
 * Wraps process creation in a loop of attempts. An atomic pointer holds the function that makes
 * each attempt, and setProcessStarter swaps it. startProcess restores the caller's command line
 * before every attempt and tries again only after ERROR_INTERNAL_ERROR.
 */
#include "platform/process_start.h"

#include <atomic>
#include <cwchar>
#include <string>

namespace {

std::atomic<ProcessStarter> starter{&CreateProcessW};

}  // namespace

ProcessStarter setProcessStarter(ProcessStarter replacement) { return starter.exchange(replacement); }

BOOL startProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                  LPCWSTR currentDirectory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION process) {
  // CreateProcessW may write into the command line: each attempt gets it as written.
  const std::wstring written = commandLine ? std::wstring(commandLine) : std::wstring();
  for (int attempt = 1;; ++attempt) {
    // The terminator is copied too, so a line that the previous attempt shortened or rewrote is
    // whole again.
    if (commandLine) wmemcpy(commandLine, written.c_str(), written.size() + 1);
    if (starter.load()(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                       environment, currentDirectory, startup, process))
      return TRUE;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == kProcessStartAttempts) {
      SetLastError(error);
      return FALSE;
    }
  }
}
