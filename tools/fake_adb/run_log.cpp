/*
 * Turns runs into start and end records and back. formatStart writes eight fields, with rule -1
 * spelled "unscripted", and formatEnd writes three. parseLog rebuilds LogRun entries in file order
 * and attaches each end line to a run with the same pid; lines of other kinds or field counts are
 * skipped.
 */
#include "tools/fake_adb/run_log.h"

#include "platform/text.h"
#include "tools/fake_adb/record.h"

namespace fakeadb {

namespace {
// Fields come from our own writer; anything else reads as 0 rather than throwing.
unsigned long long unsignedValue(const std::string& field) {
  unsigned long long v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  return v;
}
}  // namespace

std::string formatStart(const LogRun& run) {
  return formatRecord({"start", text::fromInt(run.pid), run.program, run.cwd, run.args,
                       run.rule < 0 ? "unscripted" : text::fromInt(run.rule),
                       text::fromInt(run.runNumber), text::fromInt(run.startMicroseconds)});
}

std::string formatEnd(std::uint32_t pid, std::uint32_t exitCode) {
  return formatRecord({"end", text::fromInt(pid), text::fromInt(exitCode)});
}

std::vector<LogRun> parseLog(std::string_view text) {
  std::vector<LogRun> runs;
  for (std::string_view line : completeLines(text)) {
    std::vector<std::string> f = parseRecord(line);
    // A seven-field start line carries no time, so its startMicroseconds stays -1.
    if (f[0] == "start" && (f.size() == 7 || f.size() == 8)) {
      LogRun run;
      run.pid = static_cast<std::uint32_t>(unsignedValue(f[1]));
      run.program = f[2];
      run.cwd = f[3];
      run.args = f[4];
      run.rule = f[5] == "unscripted" ? -1 : text::toInt(f[5]);
      run.runNumber = text::toInt(f[6]);
      // The time field reads "-1" when the counter could not be read; unsignedValue would turn
      // that into 0, so "-1" is checked first.
      if (f.size() == 8 && f[7] != "-1") run.startMicroseconds = static_cast<long long>(unsignedValue(f[7]));
      runs.push_back(std::move(run));
    } else if (f[0] == "end" && f.size() == 3) {
      auto pid = static_cast<std::uint32_t>(unsignedValue(f[1]));
      // Searching newest first, a pid reused by a later run closes that later run rather than an
      // older open one.
      for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (it->pid == pid && !it->ended) {
          it->ended = true;
          it->exitCode = static_cast<long long>(unsignedValue(f[2]));
          break;
        }
      }
    }
  }
  return runs;
}

}  // namespace fakeadb
