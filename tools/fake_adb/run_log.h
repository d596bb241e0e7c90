// The log the fake adb keeps of its runs in the script folder: a start line
// written before any waiting (so that a run killed in the middle still shows)
// and an end line with the exit code. The start line carries the time the
// run started, on a clock that every process of the machine shares, so that
// a test can tell how far apart two runs began.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fakeadb {

struct LogRun {
  std::uint32_t pid = 0;
  std::string program;  // "adb", "netstat"
  std::string cwd;
  std::string args;     // the raw argument text
  int rule = -1;        // index of the rule that answered; -1 = unscripted
  int runNumber = 0;    // the how-manieth run of that rule (from 1)
  bool ended = false;   // false: still running, hanging or killed
  long long exitCode = -1;  // -1 while not ended
  // When the run started, in microseconds of the performance counter
  // (shared by every process); -1 in a log that does not say.
  long long startMicroseconds = -1;

  bool unscripted() const { return rule < 0; }
};

std::string formatStart(const LogRun& run);
std::string formatEnd(std::uint32_t pid, std::uint32_t exitCode);

// Runs in start order. An end line belongs to the latest open run of its pid.
std::vector<LogRun> parseLog(std::string_view text);

}  // namespace fakeadb
