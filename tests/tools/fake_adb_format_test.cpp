// The fake adb's pure parts: field encoding, reading its own command line,
// the script form and the log form.
#include <gtest/gtest.h>

#include "tools/fake_adb/command_line.h"
#include "tools/fake_adb/record.h"
#include "tools/fake_adb/run_log.h"
#include "tools/fake_adb/script.h"

namespace {

using namespace fakeadb;
using namespace std::string_literals;

// Packs all 256 byte values, an empty field, a literal backslash-t, a real tab with CR LF, a high
// byte before a backslash and a lone zero byte into one record. formatRecord must escape them so
// that the terminating newline is the only one, and parseRecord of the line without it must give
// back the same fields.
TEST(FakeAdbFormat, EveryByteSurvivesARecord) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::vector<std::string> fields = {all, "", "\\t", "a\tb\r\n", "\xB0\\", "\\", "\0"s};
  std::string line = formatRecord(fields);
  ASSERT_EQ(line.find('\n'), line.size() - 1);  // one line, whatever the bytes
  EXPECT_EQ(parseRecord(line.substr(0, line.size() - 1)), fields);
}

// argumentText drops the program word and the blanks or tabs after it and keeps the rest verbatim.
// A quoted program word may hold blanks, and quotes in the middle of an unquoted word still join
// "a b" into it. Blanks inside the arguments or at their end stay.
TEST(FakeAdbFormat, ArgumentTextKeepsWhatFollowsTheProgramWord) {
  struct Case {
    const char* commandLine;
    const char* args;
  } cases[] = {
      {"adb devices", "devices"},
      {"Z:\\b\\fake\\adb.exe -s  shell  ls", "-s  shell  ls"},
      {"\"Z:\\a b\\adb.exe\" shell \"x y\" ", "shell \"x y\" "},
      {"Z:\\\"a b\"\\adb.exe   pull a", "pull a"},
      {"adb\tdevices", "devices"},
      {"adb", ""},
      {"adb   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(argumentText(c.commandLine), c.args) << c.commandLine;
}

// programName keeps the last path part after either kind of slash, drops .exe and lowercases, so
// "ADB.EXE" gives "adb"; lastWord ignores trailing blanks and gives empty for empty text.
TEST(FakeAdbFormat, ProgramNameAndLastWord) {
  EXPECT_EQ(programName("Z:\\w\\bin\\fake\\ADB.EXE"), "adb");
  EXPECT_EQ(programName("C:/x/netstat.exe"), "netstat");
  EXPECT_EQ(programName("fake_adb"), "fake_adb");
  EXPECT_EQ(lastWord("-s S pull /sdcard/a.png C:\\t\\a.png"), "C:\\t\\a.png");
  EXPECT_EQ(lastWord("pull a b  "), "b");
  EXPECT_EQ(lastWord(""), "");
}

// Sets every ReplyPlan field, with zero bytes, CR and LF, non-ASCII text, a tab in the pattern and
// an exit code above the signed 32-bit range. A second rule has an empty pattern, program and
// reply list. Both must come back unchanged through formatScript and parseScript.
TEST(FakeAdbFormat, ScriptRoundTripsAndRejectsMalformedLines) {
  ReplyPlan full;
  full.out = "a\r\n\0b"s;
  full.outFile = "C:\\f.txt";
  full.chunks = {{5, "x", ""}, {0, "\r\r\n", "C:\\chunk gate"}};
  full.lineCount = 70000;
  full.lineText = "日志\t";
  full.mark = "C:\\printed";
  full.exitCode = 0xC0000005u;
  full.delayMs = 30;
  full.gate = "C:\\gate";
  full.hang = true;
  full.writes = true;
  full.writeToLastWord = true;
  full.writeBytes = "\x89PNG\0"s;
  std::vector<ScriptRule> rules = {{{MatchKind::regex, "^-s \\S+ pull\t", "adb"}, {full, ReplyPlan{}}},
                                 {{MatchKind::prefix, "", ""}, {}}};
  auto back = parseScript(formatScript(rules));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  const ScriptRule& r = (*back)[0];
  EXPECT_EQ(r.match.kind, MatchKind::regex);
  EXPECT_EQ(r.match.pattern, "^-s \\S+ pull\t");
  EXPECT_EQ(r.match.program, "adb");
  ASSERT_EQ(r.replies.size(), 2u);
  const ReplyPlan& f = r.replies[0];
  EXPECT_EQ(f.out, full.out);
  EXPECT_EQ(f.outFile, full.outFile);
  ASSERT_EQ(f.chunks.size(), 2u);
  EXPECT_EQ(f.chunks[1].bytes, "\r\r\n");
  EXPECT_EQ(f.chunks[0].delayMs, 5);
  EXPECT_EQ(f.chunks[0].gate, "");
  EXPECT_EQ(f.chunks[1].gate, "C:\\chunk gate");
  EXPECT_EQ(f.lineCount, 70000);
  EXPECT_EQ(f.lineText, full.lineText);
  EXPECT_EQ(f.mark, full.mark);
  EXPECT_EQ(f.exitCode, 0xC0000005u);
  EXPECT_EQ(f.delayMs, 30);
  EXPECT_EQ(f.gate, full.gate);
  EXPECT_TRUE(f.hang && f.writes && f.writeToLastWord);
  EXPECT_EQ(f.writeBytes, full.writeBytes);
  EXPECT_EQ((*back)[1].match.kind, MatchKind::prefix);

  // Each malformed script must fail and report the 1-based number of its first bad line: a reply
  // with no rule, an out line with no reply, an unknown match kind, cycle after a reply, a
  // negative exit or line count, a delay that is no number, a chunk with too many fields.
  struct Bad {
    const char* text;
    int line;
  } bad[] = {
      {"reply\n", 1},
      {"rule\texact\t\tx\nout\ta\n", 2},
      {"rule\tglob\t\tx\n", 1},
      {"rule\texact\t\tx\nreply\ncycle\n", 3},  // cycle goes before the replies
      {"rule\texact\t\tx\nreply\nexit\t-1\n", 3},
      {"rule\texact\t\tx\nreply\ndelay\tsoon\n", 3},
      {"rule\texact\t\tx\nreply\nchunk\t0\ta\tgate\tmore\n", 3},
      {"rule\texact\t\tx\nreply\nlines\t-2\tL\n", 3},
      {"rule\texact\t\tx\nreply\nwrite\tthere\t\tb\n", 3},
  };
  for (const Bad& b : bad) {
    int line = 0;
    EXPECT_FALSE(parseScript(b.text, &line)) << b.text;
    EXPECT_EQ(line, b.line) << b.text;
  }
}

// exact needs the whole argument text, so a trailing blank misses. An invalid regex matches
// nothing rather than throwing. An empty program field matches any program, while "netstat"
// matches only that one.
TEST(FakeAdbFormat, MatchKindsAndRunReplies) {
  struct Case {
    ArgsMatch match;
    const char* program;
    const char* args;
    bool want;
  } cases[] = {
      {{MatchKind::exact, "devices", ""}, "adb", "devices", true},
      {{MatchKind::exact, "devices", ""}, "adb", "devices ", false},
      {{MatchKind::prefix, "shell ", ""}, "adb", "shell ls", true},
      {{MatchKind::prefix, "shell ", ""}, "adb", "shel", false},
      {{MatchKind::regex, "^-s \\S+ pull ", ""}, "adb", "-s SER pull a b", true},
      {{MatchKind::regex, "^-s \\S+ pull ", ""}, "adb", "-s  pull a b", false},
      {{MatchKind::regex, "ls$", ""}, "adb", "shell ls\nx", true},  // multi-line: $ at each line end
      {{MatchKind::regex, "(", ""}, "adb", "(", false},
      {{MatchKind::exact, "-ano", "netstat"}, "adb", "-ano", false},
      {{MatchKind::exact, "-ano", "netstat"}, "netstat", "-ano", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches(c.match, c.program, c.args), c.want) << c.match.pattern << " / " << c.args;

  // Run numbers start at 1: past the last reply the last one repeats, and a rule with no replies
  // gives a default ReplyPlan. With cycle set, run 3 of two replies wraps back to the first, and
  // the flag survives a format and parse.
  ScriptRule rule{{}, {ReplyPlan{}, ReplyPlan{}}};
  rule.replies[0].out = "first";
  rule.replies[1].out = "later";
  EXPECT_EQ(replyForRun(rule, 1).out, "first");
  EXPECT_EQ(replyForRun(rule, 2).out, "later");
  EXPECT_EQ(replyForRun(rule, 9).out, "later");
  EXPECT_EQ(replyForRun(ScriptRule{}, 1).out, "");
  rule.cycle = true;
  EXPECT_EQ(replyForRun(rule, 3).out, "first");
  EXPECT_EQ(replyForRun(rule, 4).out, "later");
  auto back = parseScript(formatScript({rule}));
  ASSERT_TRUE(back);
  EXPECT_TRUE((*back)[0].cycle);
}

// pid 7's first end closes the first run. The second end closes the latest open start, the third
// run, which leaves b open, and the trailing half-line is skipped. exitCode holds 0xFFFFFFFF as a
// positive value, an open run keeps -1, and rule -1 marks b unscripted.
TEST(FakeAdbFormat, LogPairsEndLinesWithTheLatestOpenRunOfTheirPid) {
  LogRun a;
  a.pid = 7;
  a.program = "adb";
  a.cwd = "Z:\\b";
  a.args = "shell\techo \r\n\\";
  a.rule = 2;
  a.runNumber = 3;
  a.startMicroseconds = 1234567890123LL;
  LogRun b = a;
  b.rule = -1;
  b.args = "x";
  std::string log = formatStart(a) + formatEnd(7, 0xFFFFFFFFu) + formatStart(b) + formatStart(a) +
                    formatEnd(7, 0) + "start\t9\tad";  // a half-written line is not read
  std::vector<LogRun> runs = parseLog(log);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].args, a.args);
  EXPECT_EQ(runs[0].cwd, a.cwd);
  EXPECT_EQ(runs[0].rule, 2);
  EXPECT_EQ(runs[0].runNumber, 3);
  EXPECT_EQ(runs[0].startMicroseconds, 1234567890123LL);
  EXPECT_TRUE(runs[0].ended);
  EXPECT_EQ(runs[0].exitCode, 0xFFFFFFFFLL);
  EXPECT_TRUE(runs[1].unscripted());
  EXPECT_FALSE(runs[1].ended);
  EXPECT_EQ(runs[1].exitCode, -1);
  EXPECT_TRUE(runs[2].ended);
  EXPECT_EQ(runs[2].exitCode, 0);
}

}  // namespace
