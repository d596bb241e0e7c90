#include "tests/support/fake_adb.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/regex.h"
#include "platform/text.h"
#include "tools/fake_adb/file_io.h"

namespace {

constexpr const char* kScriptVariable = "FAKE_ADB_SCRIPT";

// Closes a handle when it goes out of scope.
struct OwnedHandle {
  HANDLE h;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (h) CloseHandle(h);
  }
};

std::string fakeProgram(const char* name) { return programFolder() + "\\fake\\" + name; }

// The image path of a live process, so that a reused process id is never mistaken for a fake run.
std::string imagePath(HANDLE process) {
  char path[MAX_PATH * 2];
  DWORD n = sizeof path;
  if (!QueryFullProcessImageNameA(process, 0, path, &n)) return {};
  return path;
}

}  // namespace

Match Match::exact(std::string_view args) {
  Match m;
  m.spec_ = {fakeadb::MatchKind::exact, std::string(args), ""};
  return m;
}

Match Match::prefix(std::string_view args) {
  Match m;
  m.spec_ = {fakeadb::MatchKind::prefix, std::string(args), ""};
  return m;
}

Match Match::regex(std::string_view pattern) {
  if (!Regex(pattern).valid()) ADD_FAILURE() << "invalid pattern: " << pattern;
  Match m;
  m.spec_ = {fakeadb::MatchKind::regex, std::string(pattern), ""};
  return m;
}

Match Match::forProgram(std::string_view program) const {
  Match m = *this;
  m.spec_.program = std::string(program);
  return m;
}

bool Match::matches(const fakeadb::LogRun& run) const {
  return fakeadb::matches(spec_, run.program, run.args);
}

Reply& Reply::out(std::string_view bytes) {
  spec_.out += bytes;
  return *this;
}

Reply& Reply::outFile(const std::string& path) {
  spec_.outFile = path;
  return *this;
}

Reply& Reply::exit(std::uint32_t code) {
  spec_.exitCode = code;
  return *this;
}

Reply& Reply::delay(int ms) {
  spec_.delayMs = ms;
  return *this;
}

Reply& Reply::chunk(int delayMs, std::string_view bytes) {
  spec_.chunks.push_back({delayMs, std::string(bytes)});
  return *this;
}

Reply& Reply::gate(const std::string& path) {
  spec_.gate = path;
  return *this;
}

Reply& Reply::hang() {
  spec_.hang = true;
  return *this;
}

Reply& Reply::writeFile(const std::string& path, std::string_view bytes) {
  spec_.writes = true;
  spec_.writeToLastWord = false;
  spec_.writePath = path;
  spec_.writeBytes = std::string(bytes);
  return *this;
}

Reply& Reply::writeFile(LastWordTag, std::string_view bytes) {
  writeFile(std::string(), bytes);
  spec_.writeToLastWord = true;
  return *this;
}

FakeAdb::Rule& FakeAdb::Rule::reply(const Reply& r) {
  fake_->rules_[index_].replies.push_back(r.spec());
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
  rules_.push_back({match.spec(), {}});
  writeScript();
  return Rule(*this, rules_.size() - 1);
}

std::string FakeAdb::programPath() { return fakeProgram("adb.exe"); }
std::string FakeAdb::netstatPath() { return fakeProgram("netstat.exe"); }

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
  std::string fakeFolder = text::toLowerAscii(programFolder() + "\\fake\\");
  int killed = 0;
  for (const FakeRun& run : runs()) {
    if (run.ended) continue;
    OwnedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                    FALSE, run.pid));
    if (!process.h) continue;
    if (WaitForSingleObject(process.h, 0) != WAIT_TIMEOUT) continue;
    if (text::toLowerAscii(imagePath(process.h)).rfind(fakeFolder, 0) != 0) continue;
    if (TerminateProcess(process.h, 1)) {
      WaitForSingleObject(process.h, 5000);
      ++killed;
    }
  }
  return killed;
}
