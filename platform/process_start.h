// Starting a process as CreateProcessW does, with the one failure Wine gives
// now and then on a busy host taken care of: the start fails with
// ERROR_INTERNAL_ERROR because the new process went away while it was being
// set up, before any code of its program ran (seen about once in a thousand
// starts beside other work). Nothing of the command has happened then, so
// starting it again runs it exactly once. Every process this program or its
// tests start goes through here.
#pragma once

#include <windows.h>

// CreateProcessW's own form: what startProcess calls to make each attempt.
using ProcessStarter = BOOL(WINAPI*)(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                                     LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);

// Attempts in all before a start that keeps failing that way is given up.
inline constexpr int kProcessStartAttempts = 5;

// CreateProcessW, its arguments and result alike, with a start that failed
// with ERROR_INTERNAL_ERROR made again, up to kProcessStartAttempts in all.
// The command line is given to each attempt as the caller wrote it. Any other
// failure ends it at once; GetLastError says why the last attempt failed.
BOOL startProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                  LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                  LPCWSTR currentDirectory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION process);

// Replaces what makes each attempt (CreateProcessW unless replaced; tests
// replace it to make attempts fail). Returns the one it replaces.
ProcessStarter setProcessStarter(ProcessStarter starter);
