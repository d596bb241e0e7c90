#include "tests/support/fake_adb.h"
#include "platform/runtime.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/regex.h"
#include "platform/text.h"
#include "tools/fake_adb/command_line.h"
#include "tools/fake_adb/file_io.h"
#include "platform/handle_owner.h"

namespace {

constexpr const char* kScriptVariable = "FAKE_ADB_SCRIPT";

std::string fakeProgram(const char* name) { return programDirectory() + "\\fake\\" + name; }

// The image path of a live process, so that a reused process id is not taken for a fake run.
std::string imagePath(HANDLE process) {
  char path[MAX_PATH * 2];
  DWORD n = sizeof path;
  if (!QueryFullProcessImageNameA(process, 0, path, &n)) return {};
  return path;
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

FakeAdb::FakeAdb() : dir_("fakeadb") {
  writeScript();
  SetEnvironmentVariableA(kScriptVariable, dir_.path().c_str());
}

FakeAdb::~FakeAdb() {
  killRunning();
  SetEnvironmentVariableA(kScriptVariable, nullptr);
}

FakeAdb::Rule FakeAdb::on(const Match& match) {
  rules_.push_back({match.data(), {}});
  writeScript();
  return Rule(*this, rules_.size() - 1);
}

std::string FakeAdb::programPath() { return fakeProgram("adb.exe"); }
std::string FakeAdb::netstatPath() { return fakeProgram("netstat.exe"); }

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
    constexpr DWORD kAccess = PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
    OwnedHandle process(OpenProcess(kAccess, FALSE, run.pid));
    if (!process) continue;
    if (WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) continue;
    if (fakeadb::programName(imagePath(process.get())) != run.program) continue;
    if (TerminateProcess(process.get(), 1)) {
      WaitForSingleObject(process.get(), 5000);
      ++killed;
    }
  }
  return killed;
}
