// A worker asked to stop ends the adb child it runs, and the call returns.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "bridge/process_runner.h"
#include "platform/workers.h"
#include "tests/support/fake_adb.h"

namespace {

std::atomic<bool> returned{false};
std::atomic<bool> succeeded{true};

void runsTheHangingChild() {
  std::string out, error;
  succeeded = runProcessCaptured("\"" + FakeAdb::programPath() + "\" hang", &out, nullptr, &error, nullptr);
  returned = true;
}

TEST(WorkerChild, AStopRequestEndsTheRunningChildAndTheCallReturns) {
  FakeAdb fake;
  fake.on(Match::exact("hang"), Reply().out("started\r\n").hang());
  Worker worker = startWorker(runsTheHangingChild);
  ASSERT_TRUE(fake.waitForRun(Match::exact("hang"), 20000));
  Sleep(200);
  EXPECT_FALSE(returned);
  worker.requestStop();
  ASSERT_TRUE(stopAllWorkers(20000));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(fake.killRunning(), 0);  // the child is gone already
}

void stopsThenRuns() {
  currentWorker().requestStop();
  runsTheHangingChild();
}

TEST(WorkerChild, AChildStartedAfterTheRequestEndsAtOnce) {
  FakeAdb fake;
  fake.on(Match::exact("hang"), Reply().hang());
  startWorker(stopsThenRuns);
  ASSERT_TRUE(stopAllWorkers(20000));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(fake.killRunning(), 0);
}

}  // namespace
