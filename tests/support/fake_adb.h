// Drives the scripted fake adb (bin\fake\adb.exe, and its copy netstat.exe)
// from a test:
//
//   FakeAdb fake;  // one at a time per test process
//   fake.on(Match::exact("devices"))
//       .reply(Reply().out("List of devices attached\r\nSER\tdevice\r\n\r\n"));
//   fake.on(Match::prefix("-s SER shell dumpsys"))
//       .reply(Reply().outFile(fixturePath("dumpsys.txt")))   // 1st run
//       .reply(Reply().out("error: closed\r\n").exit(1));     // 2nd and later runs
//   fake.on(Match::regex("^-s \\S+ pull ")).reply(Reply().writeFile(FakeAdb::lastWord, png));
//   fake.on(Match::exact("-ano").forProgram("netstat")).reply(Reply().outFile(...));
//   ... run the code under test with fake.programPath() as the adb path ...
//   EXPECT_EQ(fake.runCount("-s SER shell getprop"), 1);
//   EXPECT_TRUE(fake.neverRan(Match::prefix("-s SER shell am")));
//
// Rules are tried in the order they were added, against the argument text
// exactly as it stands on the command line after the program word (doubled
// blanks and quotes included). A command no rule answers prints
// "fake adb: no rule for: <args>", exits with 1 and is marked unscripted.
// Output bytes are written exactly as given: recorded adb output ends its
// lines with CR LF. Use std::string or ""sv literals for bytes with zeros.
// A run that hangs (or waits on a gate never opened) keeps its caller's read
// loop waiting: end it from another thread with killRunning(), after
// waitForRun() has seen it start.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"
#include "tools/fake_adb/run_log.h"
#include "tools/fake_adb/script.h"

// Which command lines a rule answers, or which logged runs a question counts.
// A plain text converts to an exact match.
class Match {
 public:
  Match(const char* args) : Match(exact(args)) {}
  Match(const std::string& args) : Match(exact(args)) {}

  static Match exact(std::string_view args);
  static Match prefix(std::string_view args);
  // Searched anywhere in the argument text; anchor with ^ and $. An invalid
  // pattern fails the test.
  static Match regex(std::string_view pattern);
  // Only runs of the program of that name ("adb", "netstat").
  Match forProgram(std::string_view program) const;

  bool matches(const fakeadb::LogRun& run) const;
  const fakeadb::ArgsMatch& data() const { return data_; }

 private:
  Match() = default;
  fakeadb::ArgsMatch data_;
};

// Stands for the last word of the arguments; see FakeAdb::lastWord.
struct LastWordTag {};

// What one run does, in this order: wait for the gate file, wait the delay,
// start spawn()'s run (which inherits this run's output and outlives it),
// write the file, print out(), then outFile()'s bytes, then each chunk after
// its own gate or delay, then lines()'s lines; create mark()'s file once all
// of that is written; then hang until killed, or exit (0 unless exit() says).
class Reply {
 public:
  Reply& out(std::string_view bytes);          // appends
  Reply& outFile(const std::string& path);      // its bytes, read at run time
  Reply& exit(std::uint32_t code);
  Reply& delay(int ms);
  Reply& chunk(int delayMs, std::string_view bytes);
  // A chunk written only once the file `gatePath` exists: a test that makes
  // the file after a read has returned knows that the read held only what
  // came before.
  Reply& chunkAfterGate(const std::string& gatePath, std::string_view bytes);
  // fakeadb::numberedLines(text, 1, count): a long output whose parts are known.
  Reply& lines(int count, std::string_view text);
  // An empty file made once every byte of the output is written, for a test
  // that must know the output is all there (or read) before it goes on.
  Reply& mark(const std::string& path);
  Reply& gate(const std::string& path);          // waits until this file exists
  Reply& hang();
  // Starts the fake again with these arguments, holding this run's output.
  Reply& spawn(std::string_view args);
  Reply& writeFile(const std::string& path, std::string_view bytes);
  // The destination is the last word of the arguments (as in "pull SRC DEST").
  Reply& writeFile(LastWordTag, std::string_view bytes);

  const fakeadb::ReplyPlan& data() const { return data_; }

 private:
  fakeadb::ReplyPlan data_;
};

using FakeRun = fakeadb::LogRun;

class FakeAdb {
 public:
  static constexpr LastWordTag lastWord{};

  // A handle on one rule for adding its replies: run n uses reply n, the
  // last one repeating. A rule without replies prints nothing and exits 0.
  class Rule {
   public:
    Rule& reply(const Reply& r);
    // After the last reply the first comes again, instead of the last repeating.
    Rule& cycle();

   private:
    friend class FakeAdb;
    Rule(FakeAdb& fake, size_t index) : fake_(&fake), index_(index) {}
    FakeAdb* fake_;
    size_t index_;
  };

  // Makes a fresh script folder, whose name begins with folderTag, and points
  // FAKE_ADB_SCRIPT (inherited by children) at it.
  explicit FakeAdb(std::string_view folderTag = "fakeadb");
  // Ends runs still going (hanging ones, and any run of the fake in the test
  // program's job, whether it has logged itself yet or not), clears the
  // variable, removes the folder.
  ~FakeAdb();
  FakeAdb(const FakeAdb&) = delete;
  FakeAdb& operator=(const FakeAdb&) = delete;

  Rule on(const Match& match);
  // A shorthand for on(match).reply(reply).
  void on(const Match& match, const Reply& reply) { on(match).reply(reply); }

  // Full Windows paths of the fake programs next to the test program.
  static std::string programPath();
  static std::string netstatPath();
  // A command line that starts the fake adb with these arguments: its path
  // quoted, since the test program's folder may hold a blank.
  static std::string commandLine(std::string_view args);
  // Copies the fake adb to folder\name (making the folder), for code that
  // starts adb by a relative path such as .\adbTool\adb.exe; returns the
  // copy's full path. The copy answers to the base name of `name`.
  static std::string copyProgramInto(const std::string& folder, std::string_view name = "adb.exe");

  // The script folder, and a path inside it (for gate files and the like).
  const std::string& folder() const { return dir_.path(); }
  std::string file(std::string_view name) const { return dir_.file(name); }

  // Every run so far, in start order, from the fake's log.
  std::vector<FakeRun> runs() const;
  bool ran(const Match& match) const { return runCount(match) > 0; }
  int runCount(const Match& match) const;
  bool neverRan(const Match& match) const { return runCount(match) == 0; }
  std::vector<FakeRun> unscriptedRuns() const;
  // Waits until at least `count` matching runs have started; false on time-out.
  bool waitForRun(const Match& match, int timeoutMs, int count = 1) const;
  // Terminates every logged run of this test program that has not ended and
  // is still alive; returns how many.
  int killRunning() const;

 private:
  void writeScript();

  TempDir dir_;
  std::vector<fakeadb::ScriptRule> rules_;
};
