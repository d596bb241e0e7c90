#include "bridge/process_runner.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/handle_owner.h"
#include "platform/process_start.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/wide.h"
#include "platform/workers.h"

namespace {

// Large reads: a screenshot of several megabytes arrives in far fewer system
// calls than with small ones, which under Wine is measurably faster.
constexpr DWORD kReadSize = 64 * 1024;

// Far above any screenshot, far below what a 32-bit process can hold three
// times over (the output, its text and its bytes).
std::size_t outputLimit = 256u * 1024 * 1024;

// A pipe of our own whose read end waits together with the child: the read
// end is overlapped, so that a read can be given up when the child has ended
// while a process it started (an adb server) still holds the write end. The
// write end that the child inherits is an ordinary synchronous handle.
bool createOutputPipe(OwnedHandle& readEnd, OwnedHandle& writeEnd) {
  static LONG serial = 0;
  char name[96];
  wsprintfA(name, "\\\\.\\pipe\\kestrelpad-output-%lu-%lu-%ld", GetCurrentProcessId(), GetCurrentThreadId(),
            InterlockedIncrement(&serial));
  readEnd.reset(CreateNamedPipeA(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                 kReadSize, 0, nullptr));
  if (!readEnd) return false;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  writeEnd.reset(CreateFileA(name, GENERIC_WRITE, 0, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(writeEnd);
}

// The child's output as it comes. The output ends when every holder of the
// write end has closed it, or once the child has ended and what it left in
// the pipe has been read: what a process it left behind writes later is not
// its output, and waiting for that process could take for ever.
class ChildOutput {
 public:
  // `readDone` is a manual-reset event of the caller's.
  ChildOutput(HANDLE pipe, HANDLE process, HANDLE readDone) : pipe_(pipe), process_(process), readDone_(readDone) {}

  // False at the end of the output (or on a read error, which ends it too).
  bool read(char* buffer, DWORD size, DWORD* got) {
    *got = 0;
    for (;;) {
      if (childEnded_) {
        // Measured once: everything the child wrote is in the pipe by now.
        if (!leftByChild_) {
          DWORD waiting = 0;
          if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr)) return false;
          leftByChild_ = waiting;
        }
        if (*leftByChild_ == 0) return false;
        size = std::min(size, *leftByChild_);
      }
      OVERLAPPED request{};
      request.hEvent = readDone_;
      if (!ReadFile(pipe_, buffer, size, nullptr, &request) && GetLastError() != ERROR_IO_PENDING) return false;
      if (!childEnded_) {
        HANDLE waits[2] = {readDone_, process_};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
          childEnded_ = true;
          CancelIo(pipe_);  // a read that completed meanwhile keeps its bytes
        }
      }
      if (GetOverlappedResult(pipe_, &request, got, TRUE)) {
        if (leftByChild_) *leftByChild_ -= std::min(*got, *leftByChild_);
        return true;
      }
      if (GetLastError() != ERROR_OPERATION_ABORTED || !childEnded_) return false;
    }
  }

 private:
  HANDLE pipe_;
  HANDLE process_;
  HANDLE readDone_;
  bool childEnded_ = false;
  std::optional<DWORD> leftByChild_;
};

}  // namespace

std::size_t setCapturedOutputLimit(std::size_t bytes) { return std::exchange(outputLimit, bytes); }

bool runProcessCaptured(std::string_view commandLine, std::string* stdoutText, Bytes* stdoutBytes,
                        std::string* errorText, std::uint32_t* exitCode, const std::wstring* program,
                        const ReadObserver* eachRead) {
  // The read end is not inheritable; the child inherits only the write end.
  OwnedHandle reader, writer;
  if (!createOutputPipe(reader, writer)) return false;
  OwnedHandle readDone(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!readDone) return false;

  std::wstring dir = currentDirectoryWide();
  STARTUPINFOA startup{};
  PROCESS_INFORMATION pi{};
  bool started = startHiddenChild(commandLine, writer.get(), program, dir.empty() ? nullptr : dir.c_str(),
                                  startup, pi);
  writer.reset();  // only the child holds the write end now
  if (!started) return false;
  OwnedHandle process(pi.hProcess), thread(pi.hThread);
  // A worker asked to stop ends this child, which ends the output.
  WorkerChild stoppable(pi.hProcess);

  ChildOutput pipe(reader.get(), pi.hProcess, readDone.get());
  // A command that runs for hours (a log listing) may print far more than is
  // worth holding; the caller that reads each chunk keeps what it needs.
  const bool keep = stdoutText || stdoutBytes || errorText;
  std::string output;
  std::size_t total = 0;
  bool complete = true;
  try {
    std::vector<char> chunk(kReadSize);
    for (;;) {
      DWORD got = 0;
      if (!pipe.read(chunk.data(), kReadSize, &got)) break;
      if (got > outputLimit - total) {
        complete = false;
        break;
      }
      if (eachRead && *eachRead) (*eachRead)(std::string_view(chunk.data(), got));
      total += got;
      if (keep) output.append(chunk.data(), got);
    }
  } catch (const std::bad_alloc&) {
    complete = false;
  }
  if (!complete) {
    // Nobody can hold what is left: the child would wait for ever for a reader.
    output = std::string();
    TerminateProcess(pi.hProcess, 1);
  }
  DWORD code = 0;
  bool known = WaitForSingleObject(pi.hProcess, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(pi.hProcess, &code);
  if (!complete || !known) return false;
  if (exitCode) *exitCode = code;
  thread.reset();
  reader.reset();

  try {
    if (code != 0) {
      if (errorText) *errorText = text::upToZero(output);
      return false;
    }
    if (stdoutText) *stdoutText = text::upToZero(output);
    if (stdoutBytes) *stdoutBytes = toBytes(output);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool startHiddenChild(std::string_view commandLine, HANDLE outputEnd, const std::wstring* program,
                      const wchar_t* workingDirectory, STARTUPINFOA& startup,
                      PROCESS_INFORMATION& process) {
  // The wide start: the program and the working directory may lie in a folder
  // that code page 936 cannot name. The command line is code page 936 text and
  // is converted from it, not from the system's ANSI code page.
  STARTUPINFOEXW si{};
  GetStartupInfoW(&si.StartupInfo);
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdOutput = outputEnd;
  si.StartupInfo.hStdError = outputEnd;
  si.StartupInfo.lpReserved = nullptr;
  si.StartupInfo.cbReserved2 = 0;
  si.StartupInfo.lpReserved2 = nullptr;
  // Standard input is not ours to share; the child gets none of the parent's handles.
  si.StartupInfo.hStdInput = nullptr;

  SIZE_T attrSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<unsigned char> attrStorage(attrSize);
  auto attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrStorage.data());
  bool haveList = InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize) &&
                  UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &outputEnd,
                                            sizeof outputEnd, nullptr, nullptr);
  si.lpAttributeList = haveList ? attrs : nullptr;

  std::wstring cmd = toWide(commandLine);  // CreateProcessW may write into its buffer
  BOOL started = startProcess(program ? program->c_str() : nullptr, cmd.data(), nullptr, nullptr,
                              TRUE, haveList ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr,
                              workingDirectory, &si.StartupInfo, &process);
  if (haveList) DeleteProcThreadAttributeList(attrs);
  // The record the child was started with; its text fields (desktop, title)
  // are wide there and are not carried over.
  const STARTUPINFOW& w = si.StartupInfo;
  startup = STARTUPINFOA{};
  startup.cb = sizeof startup;
  startup.dwX = w.dwX;
  startup.dwY = w.dwY;
  startup.dwXSize = w.dwXSize;
  startup.dwYSize = w.dwYSize;
  startup.dwXCountChars = w.dwXCountChars;
  startup.dwYCountChars = w.dwYCountChars;
  startup.dwFillAttribute = w.dwFillAttribute;
  startup.dwFlags = w.dwFlags;
  startup.wShowWindow = w.wShowWindow;
  startup.hStdInput = w.hStdInput;
  startup.hStdOutput = w.hStdOutput;
  startup.hStdError = w.hStdError;
  return started != FALSE;
}
