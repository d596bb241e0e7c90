// When a run's output ends: a process that the child leaves behind holding the
// pipe does not keep the caller waiting, and an output too large to hold is a
// failure, not an exception.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <new>
#include <string>

#include "bridge/adb_client.h"
#include "bridge/process_runner.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"

namespace {

struct Outcome {
  bool ok = false;
  std::string text = "caller's text";
  std::string error = "caller's error";
  Bytes bytes = {1, 2, 3};
  std::uint32_t code = 77;
};

Outcome run(const std::string& args) {
  Outcome o;
  o.ok = runProcessCaptured(FakeAdb::commandLine(args), &o.text, &o.bytes, &o.error, &o.code);
  return o;
}

// Waits generously; false when the call is still blocked after that.
template <class T>
bool returns(std::future<T>& f) {
  return f.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

TEST(ProcessRunnerEnding, AChildThatLeavesAProcessHoldingItsOutputStillReturns) {
  struct Case {
    const char* name;
    std::uint32_t exit;
  } cases[] = {{"clean exit", 0}, {"failing exit", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdb fake;
    const std::string gate = fake.file("release");
    // Like an adb that starts its server: the server inherits the output and stays.
    fake.on(Match::exact("server"), Reply().gate(gate).out("late\r\n"));
    fake.on(Match::exact("start-server"),
            Reply().spawn("server").out("* daemon started successfully\r\n").exit(c.exit));

    auto call = std::async(std::launch::async, [] { return run("start-server"); });
    bool returned = returns(call);
    ASSERT_TRUE(fake.waitForRun(Match::exact("server"), kEventWaitMs));
    writeFileBytes(gate, "");  // lets the lingering run go either way
    ASSERT_TRUE(returned) << "the call waited for the process its child left behind";
    Outcome o = call.get();
    EXPECT_EQ(o.code, c.exit);
    EXPECT_EQ(o.ok, c.exit == 0);
    EXPECT_EQ(c.exit == 0 ? o.text : o.error, "* daemon started successfully\r\n");
  }
}

TEST(ProcessRunnerEnding, AStartServerCallReturnsWhileTheServerRuns) {
  FakeAdb fake;
  fake.on(Match::exact("fork-server server"), Reply().hang());
  fake.on(Match::exact("start-server"),
          Reply().spawn("fork-server server").out("* daemon started successfully\r\n"));
  AdbClient adb;
  adb.setAdbPath(FakeAdb::programPath());
  auto call = std::async(std::launch::async, [&adb] { return adb.startServer(); });
  bool returned = returns(call);
  fake.killRunning();
  ASSERT_TRUE(returned);
  EXPECT_TRUE(call.get());
}

TEST(ProcessRunnerEnding, OutputAboveTheLimitFailsWithoutFillingAnything) {
  constexpr std::size_t kLimit = 100000;
  struct LimitGuard {
    std::size_t before = setCapturedOutputLimit(kLimit);
    ~LimitGuard() { setCapturedOutputLimit(before); }
  } guard;
  struct Case {
    const char* name;
    std::size_t size;
    bool hangs;  // a child that never ends once nobody reads it
    bool ok;
  } cases[] = {
      {"at the limit", kLimit, false, true},
      {"one byte above", kLimit + 1, false, false},
      {"far above, then waiting", kLimit * 4, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdb fake;
    std::string out(c.size, 'x');
    Reply reply = Reply().out(out);
    if (c.hangs) reply.hang();
    fake.on(Match::exact("shell cat big"), reply);
    auto call = std::async(std::launch::async, [] { return run("shell cat big"); });
    bool returned = returns(call);
    if (!returned) fake.killRunning();
    ASSERT_TRUE(returned);
    Outcome o = call.get();
    EXPECT_EQ(o.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(o.bytes.size(), c.size);
    } else {
      Outcome untouched;
      EXPECT_EQ(o.text, untouched.text);
      EXPECT_EQ(o.error, untouched.error);
      EXPECT_EQ(o.bytes, untouched.bytes);
      EXPECT_EQ(o.code, untouched.code);
    }
  }
}

TEST(ProcessRunnerEnding, ARunThatAsksForNoOutputKeepsNoneButHandsOnEveryRead) {
  FakeAdb fake;
  const std::string printed = fakeadb::numberedLines("a line of a long log ", 1, 100000);  // about 3 MB
  fake.on("logcat -d", Reply().lines(100000, "a line of a long log "));
  std::size_t seen = 0;
  bool same = true;
  ReadObserver eachRead = [&](std::string_view bytes) {
    same = same && printed.compare(seen, bytes.size(), bytes) == 0;
    seen += bytes.size();
  };
  // The largest single allocation: a run that kept its output would grow
  // one buffer to about the output's size.
  std::size_t largestAllocation = 0;
  auto runWatched = [&] {
    seen = 0;
    AllocationWatch watch;
    bool ok = runProcessCaptured(FakeAdb::commandLine("logcat -d"), nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &eachRead);
    largestAllocation = watch.largest();
    return ok;
  };
  EXPECT_TRUE(runWatched());
  EXPECT_TRUE(same);
  EXPECT_EQ(seen, printed.size());
  EXPECT_LT(largestAllocation, printed.size() / 4);

  // What is not kept still counts towards the limit.
  constexpr std::size_t kLimit = 1024 * 1024;
  struct LimitGuard {
    std::size_t before = setCapturedOutputLimit(kLimit);
    ~LimitGuard() { setCapturedOutputLimit(before); }
  } guard;
  EXPECT_FALSE(runWatched());
  EXPECT_TRUE(same);
  EXPECT_LE(seen, kLimit);
}

}  // namespace
