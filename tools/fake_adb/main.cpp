// A stand-in for adb.exe (and, copied as netstat.exe, for netstat) in tests:
// answers each command line from the rules in the folder named by
// FAKE_ADB_SCRIPT and logs every run there.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "platform/wide.h"
#include "tools/fake_adb/command_line.h"
#include "tools/fake_adb/file_io.h"
#include "tools/fake_adb/run_log.h"
#include "tools/fake_adb/script.h"

namespace {

using namespace fakeadb;

// Straight to the handle: binary, unbuffered, so each chunk reaches the reader as written.
void print(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD wrote = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || !wrote)
      return;
    bytes.remove_prefix(wrote);
  }
}

std::string modulePath() {
  char path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, n < sizeof path ? n : 0);
}

std::string currentDirectory() {
  char dir[MAX_PATH * 2];
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir, n < sizeof dir ? n : 0);
}

// Leaves a second run behind that holds this run's standard output (and so
// the pipe of whoever reads it) after this run has exited.
bool spawnLingering(const std::string& args) {
  // Wide: a copy of the fake may lie in a folder that the ANSI code page cannot name.
  wchar_t self[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return false;
  const std::wstring program(self, n);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring cmd = L"\"" + program + L"\" " + toWide(args);
  PROCESS_INFORMATION pi{};
  if (!startProcess(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// The performance counter is one clock for every process of the machine.
long long microsecondsNow() {
  LARGE_INTEGER frequency, now;
  if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&now)) return -1;
  return now.QuadPart / frequency.QuadPart * 1000000 + now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

[[noreturn]] void finish(const std::string& folder, std::uint32_t code) {
  {
    FolderLock lock(folder);
    appendToFile(logFile(folder), formatEnd(GetCurrentProcessId(), code));
  }
  ExitProcess(code);
}

[[noreturn]] void fail(const std::string& folder, const std::string& message) {
  print("fake adb: " + message + "\r\n");
  finish(folder, 2);
}

}  // namespace

int main() {
  const std::string args(argumentText(GetCommandLineA()));
  const std::string folder = environmentVariable(L"FAKE_ADB_SCRIPT").value_or("");
  if (folder.empty()) {
    print("fake adb: FAKE_ADB_SCRIPT is not set\r\n");
    return 1;
  }

  LogRun run;
  run.pid = GetCurrentProcessId();
  run.program = programName(modulePath());
  run.cwd = currentDirectory();
  run.args = args;
  run.startMicroseconds = microsecondsNow();

  std::string scriptText;
  std::optional<std::vector<ScriptRule>> rules;
  int badLine = 0;
  ReplyPlan reply;
  {
    // Matching, counting and the start line form one step, so that concurrent
    // runs of one rule each get their own run number.
    FolderLock lock(folder);
    if (readWholeFile(scriptFile(folder), scriptText)) rules = parseScript(scriptText, &badLine);
    else rules.emplace();  // no rules yet
    if (rules) {
      run.rule = findRule(*rules, run.program, args);
      if (run.rule >= 0) {
        std::string count;
        readWholeFile(counterFile(folder, run.rule), count);
        run.runNumber = text::toInt(count) + 1;
        writeWholeFile(counterFile(folder, run.rule), text::fromInt(run.runNumber));
        reply = replyForRun((*rules)[static_cast<size_t>(run.rule)], run.runNumber);
      }
    }
    appendToFile(logFile(folder), formatStart(run));
  }
  if (!rules) fail(folder, "bad script line " + text::fromInt(badLine));
  if (run.rule < 0) {
    print("fake adb: no rule for: " + args + "\r\n");
    finish(folder, 1);
  }

  if (!reply.gate.empty())
    while (!isFile(reply.gate)) Sleep(10);
  if (reply.delayMs > 0) Sleep(static_cast<DWORD>(reply.delayMs));
  if (!reply.spawn.empty() && !spawnLingering(reply.spawn))
    fail(folder, "cannot start " + reply.spawn);
  if (reply.writes) {
    std::string dest = reply.writeToLastWord ? lastWord(args) : reply.writePath;
    if (!writeWholeFile(dest, reply.writeBytes)) fail(folder, "cannot write " + dest);
  }
  print(reply.out);
  if (!reply.outFile.empty()) {
    std::string bytes;
    if (!readWholeFile(reply.outFile, bytes)) fail(folder, "cannot read " + reply.outFile);
    print(bytes);
  }
  for (const Chunk& chunk : reply.chunks) {
    if (!chunk.gate.empty())
      while (!isFile(chunk.gate)) Sleep(10);
    if (chunk.delayMs > 0) Sleep(static_cast<DWORD>(chunk.delayMs));
    print(chunk.bytes);
  }
  print(numberedLines(reply.lineText, 1, reply.lineCount));
  // Every byte above is in the pipe (or read) once its write has returned.
  if (!reply.mark.empty() && !writeWholeFile(reply.mark, "")) fail(folder, "cannot write " + reply.mark);
  if (reply.hang)
    for (;;) Sleep(INFINITE);
  finish(folder, reply.exitCode);
}
