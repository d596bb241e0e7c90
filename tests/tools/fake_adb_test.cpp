// The fake adb as the tests of the device bridge see it: started by the
// process runner, answering from the rules of a FakeAdb and logging its runs.
#include "tests/support/fake_adb.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "bridge/process_runner.h"
#include "platform/handle_owner.h"
#include "platform/process_start.h"
#include "platform/wide.h"
#include "tests/support/wait.h"

namespace {

using namespace std::string_literals;

// What one child run gives: ok and exitCode as runProcessCaptured reports them, plus its output
// split by outcome.
struct Result {
  bool ok = false;
  std::uint32_t exitCode = 12345;
  std::string bytes;  // all output on exit 0
  std::string error;  // output up to the first zero byte otherwise
};

// Runs the command line through the same runner the device bridge uses, which fills r.error and
// r.exitCode. The output bytes become a string that keeps its zero bytes, as
// PrintsOutputBytesExactly checks.
Result run(const std::string& commandLine) {
  Result r;
  Bytes out;
  r.ok = runProcessCaptured(commandLine, nullptr, &out, &r.error, &r.exitCode);
  r.bytes = std::string(asText(out));
  return r;
}

Result runAdb(std::string_view args) { return run(FakeAdb::commandLine(args)); }

// A child started with a pipe of our own, for watching output arrive.
class PipedChild {
 public:
  // The read end is made non-inheritable so that only the write end reaches the child. writer
  // closes our copy of the write end when the constructor returns, so once the child exits no
  // writer is left and reads see the pipe end. If CreatePipe or startProcess fails, started() is
  // false.
  explicit PipedChild(const std::string& commandLine) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return;
    read_.reset(readEnd);
    OwnedHandle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    std::wstring cmd = toWide(commandLine);
    PROCESS_INFORMATION pi{};
    if (startProcess(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
      process_.reset(pi.hProcess);
      CloseHandle(pi.hThread);
    }
  }

  bool started() const { return static_cast<bool>(process_); }
  // The bytes of one successful read; nullopt once the pipe has ended, or (a
  // failure) when nothing came for a generous while.
  std::optional<std::string> read() {
    // Waiting for the bytes before reading keeps a test from hanging on a
    // fake that holds its output back.
    DWORD waiting = 0;
    // PeekNamedPipe fails once the pipe is broken, which counts as arrived; the ReadFile below
    // then fails and read() returns nullopt.
    bool arrived = waitUntil([&] {
      return !PeekNamedPipe(read_.get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    });
    if (!arrived) {
      ADD_FAILURE() << "no output and no end of it";
      return std::nullopt;
    }
    char buf[4096];
    DWORD got = 0;
    if (!ReadFile(read_.get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    return std::string(buf, got);
  }
  // True when the process has not ended within ms.
  bool stillRunningAfter(DWORD ms) const { return WaitForSingleObject(process_.get(), ms) == WAIT_TIMEOUT; }

 private:
  OwnedHandle read_, process_;
};

// The first matching rule wins, in the order they were added. "devices  " misses the exact rule
// and falls through to the catch-all prefix, and "-ano" from adb skips the netstat-only rule. The
// netstat copy still answers "devices" by the rule that names no program.
TEST(FakeAdb, RulesMatchInOrderByKindAndProgram) {
  FakeAdb fake;
  fake.on(Match::exact("devices"), Reply().out("exact"));
  fake.on(Match::prefix("shell "), Reply().out("prefix"));
  fake.on(Match::regex("^-s \\S+ pull "), Reply().out("regex"));
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out("netstat"));
  fake.on(Match::prefix(""), Reply().out("anything"));
  struct Case {
    std::string program;
    const char* args;
    const char* want;
  } cases[] = {
      {FakeAdb::programPath(), "devices", "exact"},
      {FakeAdb::programPath(), "devices  ", "anything"},
      {FakeAdb::programPath(), "shell ls", "prefix"},
      {FakeAdb::programPath(), "-s SER pull /a C:\\b", "regex"},
      {FakeAdb::programPath(), "-s  pull /a C:\\b", "anything"},
      {FakeAdb::programPath(), "-ano", "anything"},
      {FakeAdb::netstatPath(), "-ano", "netstat"},
      {FakeAdb::netstatPath(), "devices", "exact"},
  };
  for (const Case& c : cases) {
    Result r = run("\"" + c.program + "\" " + c.args);
    EXPECT_TRUE(r.ok) << c.args;
    EXPECT_EQ(r.bytes, c.want) << c.args;
  }
  // Runs are logged in the order they started, so index 5 is adb with -ano and index 6 the netstat
  // copy.
  std::vector<FakeRun> runs = fake.runs();
  ASSERT_EQ(runs.size(), std::size(cases));
  EXPECT_EQ(runs[6].program, "netstat");
  EXPECT_EQ(runs[5].program, "adb");
  EXPECT_EQ(fake.runCount(Match::exact("-ano").forProgram("netstat")), 1);
}

// The logged args must be the command line's text after the program word, with doubled blanks,
// quotes, backslashes, tabs and CR LF untouched.
TEST(FakeAdb, LogsTheRawArgumentTextExactly) {
  FakeAdb fake;
  fake.on(Match::prefix(""), Reply());
  const char* argsList[] = {
      "devices", "-s  shell  ls", "shell \"a b\" 'c'", "-s SER shell echo \"\\\\x\"", "shell echo \t\"x\"\r\ny",
  };
  for (const char* args : argsList) EXPECT_TRUE(runAdb(args).ok) << args;
  // An unquoted program word ends at its first blank.
  TempDir plain("plain");
  EXPECT_TRUE(run(FakeAdb::copyProgramInto(plain.path()) + " version").ok);

  // Each run logs the working directory it inherited, which is the test's own.
  std::vector<FakeRun> runs = fake.runs();
  ASSERT_EQ(runs.size(), std::size(argsList) + 1);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  for (size_t i = 0; i < std::size(argsList); ++i) {
    EXPECT_EQ(runs[i].args, argsList[i]);
    EXPECT_EQ(runs[i].program, "adb");
    EXPECT_EQ(runs[i].cwd, cwd);
    EXPECT_TRUE(runs[i].ended);
    EXPECT_EQ(runs[i].exitCode, 0);
    EXPECT_FALSE(runs[i].unscripted());
    EXPECT_NE(runs[i].pid, 0u);
  }
  EXPECT_EQ(runs.back().args, "version");
  // ran compares the whole argument text, so the single-blank form does not count.
  EXPECT_TRUE(fake.ran("-s  shell  ls"));
  EXPECT_FALSE(fake.ran("-s shell ls"));
  EXPECT_TRUE(fake.neverRan(Match::prefix("pull")));
}

// Each output, from an empty one to 70000 bytes with a zero byte inside, is sent both inline and
// from a file. It must arrive byte for byte, with lone CRs and CR LF kept.
TEST(FakeAdb, PrintsOutputBytesExactly) {
  FakeAdb fake;
  struct Case {
    std::string bytes;
  } cases[] = {
      {""}, {"List of devices attached\r\n\r\n"}, {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s},
      {"a\r\r\nb\nc\r"}, {std::string(70000, 'x') + "\0end"s},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string file = fake.file("out" + std::to_string(i));
    writeFileBytes(file, cases[i].bytes);
    fake.on("inline " + std::to_string(i), Reply().out(cases[i].bytes));
    fake.on("file " + std::to_string(i), Reply().outFile(file));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (const char* how : {"inline ", "file "}) {
      Result r = runAdb(how + std::to_string(i));
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.bytes, cases[i].bytes) << how << i;
    }
  }
  // The parts of one reply come in a fixed order; the mark follows them all.
  std::string mark = fake.file("printed");
  fake.on("parts",
          Reply().lines(2, "L ").mark(mark).chunk(0, "3").out("1").outFile(fake.file("out1")).chunk(5, "4"));
  // The expected order, whatever the order of the builder calls: out, outFile, the chunks as
  // added, then the numbered lines. Each line is its text, an eight-digit count from 1 and CR LF.
  EXPECT_EQ(runAdb("parts").bytes, "1" + cases[1].bytes + "34" + "L 00000001\r\nL 00000002\r\n");
  EXPECT_TRUE(fileExists(mark));
}

// A nonzero exit makes run report failure, and the output then shows up in r.error instead of
// r.bytes. 0xC0000005 checks that codes above the signed range pass through whole, into the log as
// well.
TEST(FakeAdb, ExitsWithTheGivenCode) {
  FakeAdb fake;
  struct Case {
    std::uint32_t code;
    const char* out;
  } cases[] = {{0, "fine\r\n"}, {1, "error: device offline\r\n"}, {255, ""}, {0xC0000005u, "x\0y"}};
  for (const Case& c : cases) fake.on("exit " + std::to_string(c.code), Reply().out(c.out).exit(c.code));
  for (const Case& c : cases) {
    Result r = runAdb("exit " + std::to_string(c.code));
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.ok, c.code == 0);
    EXPECT_EQ(c.code == 0 ? r.bytes : r.error, c.out);
  }
  std::vector<FakeRun> runs = fake.runs();
  ASSERT_EQ(runs.size(), std::size(cases));
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].exitCode, cases[i].code);
}

// A run that no rule matches exits 1 with its text on the output and is logged as unscripted; a
// later scripted run does not add to that list.
TEST(FakeAdb, UnscriptedCommandExitsWithOneAndIsFlagged) {
  FakeAdb fake;
  fake.on("devices", Reply());
  Result r = runAdb("shell  getprop");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_EQ(r.error, "fake adb: no rule for: shell  getprop\r\n");
  std::vector<FakeRun> unscripted = fake.unscriptedRuns();
  ASSERT_EQ(unscripted.size(), 1u);
  EXPECT_EQ(unscripted[0].args, "shell  getprop");
  EXPECT_EQ(unscripted[0].exitCode, 1);
  EXPECT_TRUE(runAdb("devices").ok);
  EXPECT_EQ(fake.unscriptedRuns().size(), 1u);
}

// Once a FakeAdb is destroyed, the fake finds FAKE_ADB_SCRIPT unset and exits 1 with that message.
TEST(FakeAdb, RefusesToRunWithoutAScriptFolder) {
  { FakeAdb gone; }
  Result r = runAdb("devices");
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_EQ(r.error, "fake adb: FAKE_ADB_SCRIPT is not set\r\n");
}

// Guards against reading the folder's name in its narrow form, which Wine
// cuts short by a byte for each Chinese character.
TEST(FakeAdb, FindsItsScriptInAFolderWhoseNameHoldsChineseAndABlank) {
  FakeAdb fake("假 adb 脚本");
  fake.on("devices", Reply().out("List of devices attached\r\n"));
  Result r = runAdb("devices");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.bytes, "List of devices attached\r\n");
  EXPECT_EQ(fake.runCount("devices"), 1);
}

// copyProgramInto places adb.exe inside the folder adbTool, and the child is started by a path
// relative to the changed current directory. The fake must resolve its script all the same and log
// that directory as its cwd.
TEST(FakeAdb, RunsFromARelativePathInTheCurrentFolder) {
  FakeAdb fake;
  TempDir dir("cwd");
  FakeAdb::copyProgramInto(dir.file("adbTool"));
  fake.on("version", Reply().out("Android Debug Bridge version 1.0.41\r\n"));
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.path().c_str()));
  Result r = run(".\\adbTool\\adb.exe version");
  SetCurrentDirectoryA(before);
  EXPECT_EQ(r.bytes, "Android Debug Bridge version 1.0.41\r\n");
  std::vector<FakeRun> runs = fake.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].cwd, dir.path());
  EXPECT_EQ(runs[0].program, "adb");
}

// Eight runs started at once must each take a different reply, which the sorted list of outputs
// checks, so their run numbers are 1 to 8 with no repeats. The ninth run, numbered 9, gets the
// last reply again.
TEST(FakeAdb, NthRunGetsTheNthReplyAcrossConcurrentRuns) {
  FakeAdb fake;
  constexpr int kRuns = 8;
  FakeAdb::Rule rule = fake.on("shell getprop");
  for (int n = 1; n <= kRuns; ++n) rule.reply(Reply().out("run " + std::to_string(n)));

  std::vector<std::future<Result>> results;
  for (int i = 0; i < kRuns; ++i) results.push_back(std::async(std::launch::async, [] {
    return runAdb("shell getprop");
  }));
  std::vector<std::string> seen;
  for (auto& f : results) seen.push_back(f.get().bytes);
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> want;
  for (int n = 1; n <= kRuns; ++n) want.push_back("run " + std::to_string(n));
  EXPECT_EQ(seen, want);
  // The last reply repeats.
  EXPECT_EQ(runAdb("shell getprop").bytes, "run 8");
  EXPECT_EQ(fake.runs().back().runNumber, kRuns + 1);
}

TEST(FakeAdb, GatedChunksArriveOneByOne) {
  FakeAdb fake;
  const std::string second = fake.file("second"), third = fake.file("third");
  fake.on("install a.apk",
          Reply().chunk(0, "[  5%]\r").chunkAfterGate(second, "[ 50%]\r").chunkAfterGate(third, "Success\r\n"));
  PipedChild child(FakeAdb::commandLine("install a.apk"));
  ASSERT_TRUE(child.started());
  // Each gate opens only after the read before it, so each read finds the one
  // chunk written since.
  EXPECT_EQ(child.read(), "[  5%]\r");
  writeFileBytes(second, "");
  EXPECT_EQ(child.read(), "[ 50%]\r");
  writeFileBytes(third, "");
  EXPECT_EQ(child.read(), "Success\r\n");
  // After the last chunk the child exits and the pipe ends.
  EXPECT_EQ(child.read(), std::nullopt);

  // A chunk's delay is waited out before it is written.
  fake.on("slow", Reply().chunk(0, "a").chunk(300, "b").chunk(300, "c"));
  // The two 300 ms delays make 600 ms; the bound of 550 leaves slack for the tick counter's coarse
  // steps.
  ULONGLONG start = GetTickCount64();
  EXPECT_EQ(runAdb("slow").bytes, "abc");
  EXPECT_GE(GetTickCount64() - start, 550u);
}

// waitForRun shows that the child has logged its start, so the 300 ms that follow test a run that
// has started and is held by the gate, not one that has not begun. The log shows no end until the
// gate file is written.
TEST(FakeAdb, GateHoldsTheOutputUntilItsFileExists) {
  FakeAdb fake;
  std::string gate = fake.file("go");
  fake.on("wait-for-device", Reply().gate(gate).out("after\r\n"));
  auto pending = std::async(std::launch::async, [] { return runAdb("wait-for-device"); });
  ASSERT_TRUE(fake.waitForRun("wait-for-device", kEventWaitMs));
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_FALSE(fake.runs()[0].ended);
  writeFileBytes(gate, "");
  Result r = pending.get();
  EXPECT_EQ(r.bytes, "after\r\n");
  EXPECT_TRUE(fake.runs()[0].ended);
}

// A hanging reply prints and then does not exit, so the child is still alive after 300 ms.
// killRunning ends it and reports one killed, and since the reply never finished, the log keeps
// the run unended with exit code -1.
TEST(FakeAdb, HangingRunKeepsRunningUntilKilled) {
  FakeAdb fake;
  fake.on(Match::prefix("shell getevent"), Reply().out("/dev/input/event2: 0003 0035 000001c2\r\n").hang());
  PipedChild child(FakeAdb::commandLine("shell getevent -lt"));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.read(), "/dev/input/event2: 0003 0035 000001c2\r\n");
  EXPECT_TRUE(child.stillRunningAfter(300));
  EXPECT_EQ(fake.killRunning(), 1);
  EXPECT_FALSE(child.stillRunningAfter(kEventWaitMs));
  EXPECT_EQ(child.read(), std::nullopt);
  std::vector<FakeRun> runs = fake.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].ended);
  EXPECT_EQ(runs[0].exitCode, -1);
}

// writeFile with FakeAdb::lastWord writes to the last word of the argument text, so doubled and
// trailing blanks still name b.png; a fixed path is written whatever the arguments are.
TEST(FakeAdb, PullWritesTheDestinationFile) {
  FakeAdb fake;
  TempDir dir("pull");
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0"s;
  std::string fixed = dir.file("fixed.bin");
  fake.on(Match::regex("^-s \\S+ pull /sdcard/shot.png "),
          Reply().out("/sdcard/shot.png: 1 file pulled.\r\n").writeFile(FakeAdb::lastWord, png));
  fake.on(Match::prefix("-s SER pull /sdcard/other"), Reply().writeFile(fixed, "other"));
  struct Case {
    std::string args;
    std::string file;
    std::string bytes;
  } cases[] = {
      {"-s SER pull /sdcard/shot.png " + dir.file("a.png"), dir.file("a.png"), png},
      {"-s SER pull /sdcard/shot.png  " + dir.file("b.png") + " ", dir.file("b.png"), png},
      {"-s SER pull /sdcard/other x", fixed, "other"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(runAdb(c.args).ok) << c.args;
    EXPECT_EQ(readFileBytes(c.file), c.bytes) << c.args;
  }
}

// The fixture's CR LF line ends must survive both reading the fixture and the fake's output.
TEST(FakeAdb, FixturesAreFoundAndKeepTheirLineEnds) {
  FakeAdb fake;
  fake.on("devices", Reply().outFile(fixturePath("tools/devices_crlf.txt")));
  const std::string recorded = "List of devices attached\r\nemulator-5554\tdevice\r\n\r\n";
  EXPECT_EQ(readFixture("tools/devices_crlf.txt"), recorded);
  EXPECT_EQ(runAdb("devices").bytes, recorded);
}

}  // namespace
