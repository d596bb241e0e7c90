// Each call of the process runner owns its pipe: a long-running child started
// by one thread never holds the pipe of a call made on another thread.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "bridge/process_runner.h"
#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"

namespace {

struct Outcome {
  bool ok = false;
  std::string text;
};

Outcome runAdb(const std::string& args) {
  Outcome o;
  o.ok = runProcessCaptured(FakeAdb::commandLine(args), &o.text, nullptr, nullptr, nullptr);
  return o;
}

TEST(ProcessRunnerIsolation, ShortRunsReturnWhileLongChildrenRun) {
  constexpr int kLong = 3, kShortThreads = 6, kShortRuns = 5;
  FakeAdb fake;
  const std::string gate = fake.file("release");
  fake.on(Match::prefix("long "), Reply().gate(gate).out("long done\r\n"));
  fake.on(Match::regex("^short \\d+$"), Reply().out("short\r\n"));

  // The long children start while short calls are under way, so that a
  // leaked handle would go either way: into a long child or into a short one.
  std::vector<std::future<Outcome>> longRuns;
  for (int i = 0; i < kLong; ++i)
    longRuns.push_back(std::async(std::launch::async, [&fake, i] {
      fake.waitForRun(Match::prefix("short "), kEventWaitMs, 1 + i * 4);
      return runAdb("long " + std::to_string(i));
    }));
  std::vector<std::future<std::vector<Outcome>>> shortRuns;
  for (int t = 0; t < kShortThreads; ++t)
    shortRuns.push_back(std::async(std::launch::async, [t] {
      std::vector<Outcome> outcomes;
      for (int r = 0; r < kShortRuns; ++r) outcomes.push_back(runAdb("short " + std::to_string(t * 100 + r)));
      return outcomes;
    }));

  // A short call caught by a long child would wait for the gate: give up on it
  // after a generous while instead of hanging, then let everything go.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool shortsReturned = true;
  for (auto& f : shortRuns)
    shortsReturned = shortsReturned && f.wait_until(deadline) == std::future_status::ready;
  ASSERT_TRUE(fake.waitForRun(Match::prefix("long "), kEventWaitMs, kLong));
  std::vector<FakeRun> longLog;
  for (const FakeRun& run : fake.runs())
    if (Match::prefix("long ").matches(run)) longLog.push_back(run);
  writeFileBytes(gate, "");

  EXPECT_TRUE(shortsReturned) << "a short call waited for a long child";
  for (const FakeRun& run : longLog) EXPECT_FALSE(run.ended) << run.args;
  for (auto& f : shortRuns) {
    for (const Outcome& o : f.get()) {
      EXPECT_TRUE(o.ok);
      EXPECT_EQ(o.text, "short\r\n");
    }
  }
  for (auto& f : longRuns) {
    Outcome o = f.get();
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.text, "long done\r\n");
  }
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

TEST(ProcessRunnerIsolation, ConcurrentOutputsNeverMix) {
  constexpr int kThreads = 8, kRuns = 10;
  FakeAdb fake;
  // Several read buffers long, and in pieces, so that the reads of the calls interleave.
  auto outputOf = [](int t) {
    std::string line = "thread " + std::to_string(t) + " says hello\r\n";
    std::string out;
    while (out.size() < 5000) out += line;
    return out;
  };
  for (int t = 0; t < kThreads; ++t) {
    std::string out = outputOf(t);
    fake.on("-s T" + std::to_string(t) + " shell cat",
            Reply().out(out.substr(0, 3000)).chunk(5, out.substr(3000)).exit(t % 2));
  }
  std::vector<std::future<int>> mismatches;
  for (int t = 0; t < kThreads; ++t)
    mismatches.push_back(std::async(std::launch::async, [t, &outputOf] {
      int bad = 0;
      for (int r = 0; r < kRuns; ++r) {
        std::string out, err;
        std::uint32_t code = 99;
        bool ok = runProcessCaptured(FakeAdb::commandLine("-s T" + std::to_string(t) + " shell cat"),
                                     &out, nullptr, &err, &code);
        bool right = (t % 2 == 0) ? ok && code == 0 && out == outputOf(t) && err.empty()
                                  : !ok && code == 1 && err == outputOf(t) && out.empty();
        if (!right) ++bad;
      }
      return bad;
    }));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t].get(), 0) << "thread " << t;
  EXPECT_EQ(fake.runs().size(), static_cast<size_t>(kThreads * kRuns));
}

}  // namespace
