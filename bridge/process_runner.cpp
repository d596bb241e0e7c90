#include "bridge/process_runner.h"

#include <windows.h>

#include <vector>

#include "platform/handle_owner.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/wide.h"
#include "platform/workers.h"

namespace {

// Large reads: a screenshot of several megabytes arrives in far fewer system
// calls than with small ones, which under Wine is measurably faster.
constexpr DWORD kReadSize = 64 * 1024;

}  // namespace

bool runProcessCaptured(std::string_view commandLine, std::string* stdoutText, Bytes* stdoutBytes,
                        std::string* errorText, std::uint32_t* exitCode, const std::wstring* program,
                        const ReadObserver* eachRead) {
  // The read end is not inheritable; the child inherits only the write end.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return false;
  OwnedHandle reader(readEnd), writer(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::wstring dir = currentDirectoryWide();
  STARTUPINFOA startup{};
  PROCESS_INFORMATION pi{};
  bool started = startHiddenChild(commandLine, writeEnd, program, dir.empty() ? nullptr : dir.c_str(),
                                  startup, pi);
  writer.reset();  // only the child holds the write end now
  if (!started) return false;
  OwnedHandle process(pi.hProcess), thread(pi.hThread);
  // A worker asked to stop ends this child, which closes the pipe and ends the read.
  WorkerChild stoppable(pi.hProcess);

  std::string output;
  std::vector<char> chunk(kReadSize);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(readEnd, chunk.data(), kReadSize, &got, nullptr)) break;
    if (eachRead && *eachRead) (*eachRead)(std::string_view(chunk.data(), got));
    output.append(chunk.data(), got);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (exitCode) *exitCode = code;
  thread.reset();
  reader.reset();

  if (code != 0) {
    if (errorText) *errorText = text::upToZero(output);
    return false;
  }
  if (stdoutText) *stdoutText = text::upToZero(output);
  if (stdoutBytes) *stdoutBytes = toBytes(output);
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
  BOOL started = CreateProcessW(program ? program->c_str() : nullptr, cmd.data(), nullptr, nullptr,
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
