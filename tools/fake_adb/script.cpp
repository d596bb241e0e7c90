/*
 * Matches a run's program and argument text against the rules, picks the reply for its run number,
 * and converts rules to and from script lines. formatScript writes a "rule" line, an optional
 * "cycle" line, then for each reply a "reply" line followed by one line per set field. parseScript
 * reads that shape back, attaching each detail line to the latest reply of the latest rule.
 */
#include "tools/fake_adb/script.h"

#include <climits>
#include <cstdio>

#include "platform/regex.h"
#include "platform/text.h"
#include "tools/fake_adb/record.h"

namespace fakeadb {

namespace {

const char* kindName(MatchKind kind) {
  switch (kind) {
    case MatchKind::prefix: return "prefix";
    case MatchKind::regex: return "regex";
    default: return "exact";
  }
}

std::optional<MatchKind> kindFromName(std::string_view name) {
  if (name == "exact") return MatchKind::exact;
  if (name == "prefix") return MatchKind::prefix;
  if (name == "regex") return MatchKind::regex;
  return std::nullopt;
}

// Digits only, so that a malformed number is caught instead of read as 0.
std::optional<long long> number(const std::string& field) {
  // At most ten digits, so std::stoll cannot overflow; callers then bound the value to the int or
  // 32-bit range.
  if (field.empty() || field.size() > 10) return std::nullopt;
  for (char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(field);
}

}  // namespace

bool matches(const ArgsMatch& match, std::string_view program, std::string_view args) {
  if (!match.program.empty() && match.program != program) return false;
  switch (match.kind) {
    case MatchKind::exact: return args == match.pattern;
    // substr clamps to the shorter length, so args shorter than the pattern never compare equal.
    case MatchKind::prefix: return args.substr(0, match.pattern.size()) == match.pattern;
    case MatchKind::regex: {
      Regex re(match.pattern);
      return re.valid() && !re.findAll(args).empty();
    }
  }
  return false;
}

std::string numberedLines(std::string_view text, int first, int count) {
  std::string lines;
  if (count <= 0) return lines;
  // numberedLines("x", 1, 2) gives "x00000001\r\nx00000002\r\n"; each line is the text plus ten
  // bytes, as reserved here.
  lines.reserve(static_cast<size_t>(count) * (text.size() + 10));
  for (int n = first; n < first + count; ++n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d\r\n", n);
    lines += text;
    lines += digits;
  }
  return lines;
}

const ReplyPlan& replyForRun(const ScriptRule& rule, int runNumber) {
  static const ReplyPlan empty;
  if (rule.replies.empty()) return empty;
  // Run numbers below 1 count as run 1. With three replies, run 5 gets index 4 % 3 = 1 when
  // cycling, or else the last reply, index 2.
  size_t i = runNumber < 1 ? 0 : static_cast<size_t>(runNumber - 1);
  if (rule.cycle) return rule.replies[i % rule.replies.size()];
  return rule.replies[i < rule.replies.size() ? i : rule.replies.size() - 1];
}

int findRule(const std::vector<ScriptRule>& rules, std::string_view program, std::string_view args) {
  // Rules are tried in order, so an earlier rule shadows any later one that would also match.
  for (size_t i = 0; i < rules.size(); ++i)
    if (matches(rules[i].match, program, args)) return static_cast<int>(i);
  return -1;
}

std::string formatScript(const std::vector<ScriptRule>& rules) {
  std::string s;
  for (const ScriptRule& rule : rules) {
    s += formatRecord({"rule", kindName(rule.match.kind), rule.match.program, rule.match.pattern});
    // cycle must directly follow its rule line, since parseScript accepts it only before the
    // rule's first reply.
    if (rule.cycle) s += formatRecord({"cycle"});
    for (const ReplyPlan& r : rule.replies) {
      s += formatRecord({"reply"});
      if (!r.out.empty()) s += formatRecord({"out", r.out});
      if (!r.outFile.empty()) s += formatRecord({"outfile", r.outFile});
      for (const Chunk& c : r.chunks) {
        // The gate field is written only when set, giving the three- or four-field chunk line that
        // parseScript expects.
        if (c.gate.empty()) s += formatRecord({"chunk", text::fromInt(c.delayMs), c.bytes});
        else s += formatRecord({"chunk", text::fromInt(c.delayMs), c.bytes, c.gate});
      }
      if (r.lineCount) s += formatRecord({"lines", text::fromInt(r.lineCount), r.lineText});
      if (!r.mark.empty()) s += formatRecord({"mark", r.mark});
      // exit is always written; the other fields only when they differ from their defaults.
      s += formatRecord({"exit", text::fromInt(r.exitCode)});
      if (r.delayMs) s += formatRecord({"delay", text::fromInt(r.delayMs)});
      if (!r.gate.empty()) s += formatRecord({"gate", r.gate});
      if (!r.spawn.empty()) s += formatRecord({"spawn", r.spawn});
      if (r.hang) s += formatRecord({"hang"});
      if (r.writes)
        s += formatRecord({"write", r.writeToLastWord ? "last" : "path", r.writePath, r.writeBytes});
    }
  }
  return s;
}

std::optional<std::vector<ScriptRule>> parseScript(std::string_view text, int* badLine) {
  std::vector<ScriptRule> rules;
  int lineNo = 0;
  for (std::string_view line : completeLines(text)) {
    ++lineNo;
    std::vector<std::string> f = parseRecord(line);
    // parseRecord always returns at least one field, so f[0] exists even for an empty line.
    const std::string& key = f[0];
    auto fail = [&]() -> std::optional<std::vector<ScriptRule>> {
      if (badLine) *badLine = lineNo;
      return std::nullopt;
    };
    if (key == "rule") {
      if (f.size() != 4) return fail();
      auto kind = kindFromName(f[1]);
      if (!kind) return fail();
      // The rule line holds kind, program, pattern, while ArgsMatch takes kind, pattern, program,
      // hence f[3] before f[2].
      rules.push_back(ScriptRule{ArgsMatch{*kind, f[3], f[2]}, {}});
      continue;
    }
    // Every line other than a rule line needs a rule before it.
    if (rules.empty()) return fail();
    if (key == "cycle" && f.size() == 1 && rules.back().replies.empty()) {
      rules.back().cycle = true;
      continue;
    }
    std::vector<ReplyPlan>& replies = rules.back().replies;
    if (key == "reply" && f.size() == 1) {
      replies.emplace_back();
      continue;
    }
    // Detail lines need a reply line first; a repeated key overwrites its earlier value, except
    // chunk, which appends.
    if (replies.empty()) return fail();
    ReplyPlan& r = replies.back();
    if (key == "out" && f.size() == 2) {
      r.out = f[1];
    } else if (key == "outfile" && f.size() == 2) {
      r.outFile = f[1];
    } else if (key == "chunk" && (f.size() == 3 || f.size() == 4) && number(f[1]) && *number(f[1]) <= INT_MAX) {
      r.chunks.push_back(Chunk{static_cast<int>(*number(f[1])), f[2], f.size() == 4 ? f[3] : ""});
    } else if (key == "lines" && f.size() == 3 && number(f[1]) && *number(f[1]) <= INT_MAX) {
      r.lineCount = static_cast<int>(*number(f[1]));
      r.lineText = f[2];
    } else if (key == "mark" && f.size() == 2) {
      r.mark = f[1];
    } else if (key == "exit" && f.size() == 2 && number(f[1]) && *number(f[1]) <= 0xFFFFFFFFLL) {
      r.exitCode = static_cast<std::uint32_t>(*number(f[1]));
    } else if (key == "delay" && f.size() == 2 && number(f[1]) && *number(f[1]) <= INT_MAX) {
      r.delayMs = static_cast<int>(*number(f[1]));
    } else if (key == "gate" && f.size() == 2) {
      r.gate = f[1];
    } else if (key == "spawn" && f.size() == 2) {
      r.spawn = f[1];
    } else if (key == "hang" && f.size() == 1) {
      r.hang = true;
    } else if (key == "write" && f.size() == 4 && (f[1] == "last" || f[1] == "path")) {
      r.writes = true;
      r.writeToLastWord = f[1] == "last";
      r.writePath = f[2];
      r.writeBytes = f[3];
    } else {
      return fail();
    }
  }
  return rules;
}

}  // namespace fakeadb
