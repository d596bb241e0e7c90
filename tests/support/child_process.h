// Starting a program (this test program again, or another one beside it) as
// a child whose exit code the test reads.
#pragma once

#include <windows.h>

#include <string>

#include "platform/process_start.h"

namespace child_process {

inline std::wstring ownPath() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return std::wstring(path, n);
}

inline std::wstring ownFolder() {
  std::wstring p = ownPath();
  return p.substr(0, p.find_last_of(L"\\/"));
}

class Child {
 public:
  // commandLine: the whole command line, program first; environment variables
  // set here are inherited by the child.
  explicit Child(const std::wstring& commandLine, const wchar_t* currentDir = nullptr) {
    STARTUPINFOW si{sizeof si};
    std::wstring line = commandLine;
    started_ = startProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDir, &si, &pi_) != 0;
  }
  ~Child() {
    if (started_) {
      if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hThread);
      CloseHandle(pi_.hProcess);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return pi_.dwProcessId; }
  // The exit code, or STILL_ACTIVE when it has not ended within timeoutMs.
  DWORD wait(DWORD timeoutMs) {
    if (!started_ || WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

// A suspended copy of this test program: a live process of the computer that
// does nothing, for tests that name or end a process other than their own.
// Ended when it goes.
class SuspendedCopy {
 public:
  SuspendedCopy() {
    STARTUPINFOW si{sizeof si};
    std::wstring line = L"\"" + ownPath() + L"\" --gtest_list_tests";
    started_ = startProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                            &pi_) != 0;
  }
  ~SuspendedCopy() {
    if (!started_) return;
    TerminateProcess(pi_.hProcess, 1);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  SuspendedCopy(const SuspendedCopy&) = delete;
  SuspendedCopy& operator=(const SuspendedCopy&) = delete;

  bool started() const { return started_; }
  int pid() const { return static_cast<int>(pi_.dwProcessId); }
  bool endsWithin(DWORD ms) const { return WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0; }

 private:
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
};

}  // namespace child_process
