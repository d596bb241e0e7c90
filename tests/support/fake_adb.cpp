#include "tests/support/fake_adb.h"
#include "platform/runtime.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "platform/regex.h"
#include "platform/text.h"
#include "platform/wide.h"
#include "tools/fake_adb/command_line.h"
#include "tools/fake_adb/file_io.h"
#include "platform/handle_owner.h"
#include "tests/support/process_job.h"
#include "tests/support/wait.h"

namespace {

constexpr const wchar_t* kScriptVariable = L"FAKE_ADB_SCRIPT";

std::string fakeProgram(const char* name) { return programDirectory() + "\\fake\\" + name; }

// The image path of a live process, so that a reused process id is not taken for a fake run.
std::string imagePath(HANDLE process) {
  char path[MAX_PATH * 2];
  DWORD n = sizeof path;
  if (!QueryFullProcessImageNameA(process, 0, path, &n)) return {};
  return path;
}

// IsProcessInJob asks for the full query right under Wine.
constexpr DWORD kEndAccess = PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION;

// The whole file when it holds exactly `size` bytes (any size when `size` is
// negative); nothing otherwise or when it cannot be read. Wide: a copy of the
// fake may lie in a folder that code page 936 cannot name.
std::optional<std::string> fileBytes(const std::wstring& path, LONGLONG size = -1) {
  OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER found{};
  if (!file || !GetFileSizeEx(file.get(), &found) || found.QuadPart > (LONGLONG{64} << 20)) return std::nullopt;
  if (size >= 0 && found.QuadPart != size) return std::nullopt;
  std::string bytes(static_cast<size_t>(found.QuadPart), '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
    return std::nullopt;
  return bytes;
}

// Whether a live process runs the fake adb: the program file holds the fake's
// bytes, under whatever name and in whatever folder a test copied it.
bool runsTheFake(HANDLE process) {
  static const std::optional<std::string> fake = fileBytes(toWide(FakeAdb::programPath()));
  wchar_t path[MAX_PATH * 2];
  DWORD n = MAX_PATH * 2;
  if (!fake || !QueryFullProcessImageNameW(process, 0, path, &n)) return false;
  std::optional<std::string> bytes = fileBytes(std::wstring(path, n), static_cast<LONGLONG>(fake->size()));
  return bytes && *bytes == *fake;
}

// Ends every run of the fake in this test program's job, logged or not: a run
// that is still starting, or waiting for the folder's lock, has no line in
// the log yet, and would hang once it got past it.
void endRunsInJob() {
  for (const OwnedHandle& process : openJobMembersAmong(jobMemberIds(), kEndAccess)) {
    if (WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) continue;
    if (runsTheFake(process.get()) && TerminateProcess(process.get(), 1))
      WaitForSingleObject(process.get(), static_cast<DWORD>(kEventWaitMs));
  }
}

}  // namespace

Match Match::exact(std::string_view args) {
  Match m;
  m.data_ = {fakeadb::MatchKind::exact, std::string(args), ""};
  return m;
}

Match Match::prefix(std::string_view args) {
  Match m;
  m.data_ = {fakeadb::MatchKind::prefix, std::string(args), ""};
  return m;
}

Match Match::regex(std::string_view pattern) {
  if (!Regex(pattern).valid()) ADD_FAILURE() << "invalid pattern: " << pattern;
  Match m;
  m.data_ = {fakeadb::MatchKind::regex, std::string(pattern), ""};
  return m;
}

Match Match::forProgram(std::string_view program) const {
  Match m = *this;
  m.data_.program = std::string(program);
  return m;
}

bool Match::matches(const fakeadb::LogRun& run) const {
  return fakeadb::matches(data_, run.program, run.args);
}

Reply& Reply::out(std::string_view bytes) {
  data_.out += bytes;
  return *this;
}

Reply& Reply::outFile(const std::string& path) {
  data_.outFile = path;
  return *this;
}

Reply& Reply::exit(std::uint32_t code) {
  data_.exitCode = code;
  return *this;
}

Reply& Reply::delay(int ms) {
  data_.delayMs = ms;
  return *this;
}

Reply& Reply::chunk(int delayMs, std::string_view bytes) {
  data_.chunks.push_back({delayMs, std::string(bytes)});
  return *this;
}

Reply& Reply::chunkAfterGate(const std::string& gatePath, std::string_view bytes) {
  data_.chunks.push_back({0, std::string(bytes), gatePath});
  return *this;
}

Reply& Reply::lines(int count, std::string_view text) {
  data_.lineCount = count;
  data_.lineText = std::string(text);
  return *this;
}

Reply& Reply::mark(const std::string& path) {
  data_.mark = path;
  return *this;
}

Reply& Reply::gate(const std::string& path) {
  data_.gate = path;
  return *this;
}

Reply& Reply::spawn(std::string_view args) {
  data_.spawn = std::string(args);
  return *this;
}

Reply& Reply::hang() {
  data_.hang = true;
  return *this;
}

Reply& Reply::writeFile(const std::string& path, std::string_view bytes) {
  data_.writes = true;
  data_.writeToLastWord = false;
  data_.writePath = path;
  data_.writeBytes = std::string(bytes);
  return *this;
}

Reply& Reply::writeFile(LastWordTag, std::string_view bytes) {
  writeFile(std::string(), bytes);
  data_.writeToLastWord = true;
  return *this;
}

FakeAdb::Rule& FakeAdb::Rule::reply(const Reply& r) {
  fake_->rules_[index_].replies.push_back(r.data());
  fake_->writeScript();
  return *this;
}

FakeAdb::Rule& FakeAdb::Rule::cycle() {
  fake_->rules_[index_].cycle = true;
  fake_->writeScript();
  return *this;
}

FakeAdb::FakeAdb(std::string_view folderTag) : dir_(folderTag) {
  writeScript();
  SetEnvironmentVariableW(kScriptVariable, toWide(dir_.path()).c_str());
}

FakeAdb::~FakeAdb() {
  killRunning();
  endRunsInJob();
  SetEnvironmentVariableW(kScriptVariable, nullptr);
}

FakeAdb::Rule FakeAdb::on(const Match& match) {
  rules_.push_back({match.data(), {}});
  writeScript();
  return Rule(*this, rules_.size() - 1);
}

std::string FakeAdb::programPath() { return fakeProgram("adb.exe"); }
std::string FakeAdb::netstatPath() { return fakeProgram("netstat.exe"); }

std::string FakeAdb::commandLine(std::string_view args) {
  return "\"" + programPath() + "\" " + std::string(args);
}

std::string FakeAdb::copyProgramInto(const std::string& folder, std::string_view name) {
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string copy = folder + "\\" + std::string(name);
  if (!CopyFileA(programPath().c_str(), copy.c_str(), FALSE)) ADD_FAILURE() << "cannot copy the fake adb to " << copy;
  return copy;
}

void FakeAdb::writeScript() {
  fakeadb::FolderLock lock(dir_.path());
  if (!fakeadb::writeWholeFile(fakeadb::scriptFile(dir_.path()), fakeadb::formatScript(rules_)))
    ADD_FAILURE() << "cannot write the fake adb script in " << dir_.path();
}

std::vector<FakeRun> FakeAdb::runs() const {
  std::string log;
  {
    fakeadb::FolderLock lock(dir_.path());
    if (!fakeadb::readWholeFile(fakeadb::logFile(dir_.path()), log)) return {};
  }
  return fakeadb::parseLog(log);
}

int FakeAdb::runCount(const Match& match) const {
  int n = 0;
  for (const FakeRun& run : runs())
    if (match.matches(run)) ++n;
  return n;
}

std::vector<FakeRun> FakeAdb::unscriptedRuns() const {
  std::vector<FakeRun> found;
  for (FakeRun& run : runs())
    if (run.unscripted()) found.push_back(std::move(run));
  return found;
}

bool FakeAdb::waitForRun(const Match& match, int timeoutMs, int count) const {
  DWORD start = GetTickCount();
  for (;;) {
    if (runCount(match) >= count) return true;
    if (static_cast<int>(GetTickCount() - start) >= timeoutMs) return false;
    Sleep(10);
  }
}

int FakeAdb::killRunning() const {
  int killed = 0;
  for (const FakeRun& run : runs()) {
    if (run.ended) continue;
    OwnedHandle process(OpenProcess(kEndAccess, FALSE, run.pid));
    if (!process) continue;
    if (WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) continue;
    // A run that ended without logging (ended by the program under test)
    // leaves its id free, and Wine hands ids out again at once: the process
    // found under it may be another test program's run of the fake.
    if (!isInThisProgramsJob(process.get())) continue;
    if (fakeadb::programName(imagePath(process.get())) != run.program) continue;
    if (TerminateProcess(process.get(), 1)) {
      WaitForSingleObject(process.get(), static_cast<DWORD>(kEventWaitMs));
      ++killed;
    }
  }
  return killed;
}
