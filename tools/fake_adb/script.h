// The rules a test gives the fake adb, and their file form in the script
// folder. The test helper writes the file whenever a rule is added; the fake
// reads it afresh on every run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fakeadb {

enum class MatchKind { exact, prefix, regex };

// Which runs a rule (or a question about the log) is about.
struct ArgsMatch {
  MatchKind kind = MatchKind::exact;
  std::string pattern;
  std::string program;  // "" = any; else the lower-case program name, e.g. "netstat"
};

// A regex is searched anywhere in the whole argument text (anchor it with ^ and $).
// An invalid regex matches nothing.
bool matches(const ArgsMatch& match, std::string_view program, std::string_view args);

struct Chunk {
  int delayMs = 0;
  std::string bytes;
  std::string gate;  // "" = none; else the chunk waits until this file exists, then its delay
};

// What one run does, in this order: wait for the gate file, wait delayMs,
// start the fake again with `spawn` as its arguments (a detached run that
// inherits this run's standard output, as a server started by adb does),
// write the file, print out, then outFile's bytes, then the chunks (each
// after its own gate and delay), then the numbered lines; create the mark file
// once all of that is written; then
// either sleep until killed or exit with exitCode.
struct ReplyPlan {
  std::string out;
  std::string outFile;
  std::vector<Chunk> chunks;
  int lineCount = 0;     // numbered lines, see numberedLines
  std::string lineText;
  std::string mark;      // "" = create none
  std::uint32_t exitCode = 0;
  int delayMs = 0;
  std::string gate;
  std::string spawn;  // "" = start nothing
  bool hang = false;
  bool writes = false;
  bool writeToLastWord = false;  // else to writePath
  std::string writePath;
  std::string writeBytes;
};

struct ScriptRule {
  ArgsMatch match;
  std::vector<ReplyPlan> replies;  // run n uses reply n; the last one repeats
  bool cycle = false;              // instead, after the last reply the first comes again
};

// Lines first .. first+count-1, each `text` + its number in eight digits
// (zeros in front) + CR LF: a long output whose every part is known.
std::string numberedLines(std::string_view text, int first, int count);

// Run numbers count from 1. A rule without replies answers with an empty reply.
const ReplyPlan& replyForRun(const ScriptRule& rule, int runNumber);

// The index of the first rule that matches, or -1.
int findRule(const std::vector<ScriptRule>& rules, std::string_view program, std::string_view args);

std::string formatScript(const std::vector<ScriptRule>& rules);
// nullopt for a malformed script; `badLine` then holds its 1-based line number.
std::optional<std::vector<ScriptRule>> parseScript(std::string_view text, int* badLine = nullptr);

}  // namespace fakeadb
