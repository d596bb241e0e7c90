// A worker asked to stop ends the adb child it runs, and the call returns.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>

#include "bridge/process_runner.h"
#include "platform/workers.h"
#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"

namespace {

std::atomic<bool> returned{false};
std::atomic<bool> succeeded{true};
std::atomic<bool> readOutput{false};  // the call has read what the child printed

void runsTheHangingChild() {
  std::string out, error;
  ReadObserver eachRead = [](std::string_view) { readOutput = true; };
  succeeded = runProcessCaptured("\"" + FakeAdb::programPath() + "\" hang", &out, nullptr, &error, nullptr,
                                 nullptr, &eachRead);
  returned = true;
}

TEST(WorkerChild, AStopRequestEndsTheRunningChildAndTheCallReturns) {
  FakeAdb fake;
  fake.on(Match::exact("hang"), Reply().out("started\r\n").hang());
  Worker worker = startWorker(runsTheHangingChild);
  // Once the call has read the child's output, all it can do is wait for
  // more, or for the child's end: neither comes.
  ASSERT_TRUE(waitUntil([] { return readOutput || returned; }));
  giveTimeToGetPast();
  EXPECT_FALSE(returned) << "the call returned while its child still ran";
  worker.requestStop();
  ASSERT_TRUE(stopAllWorkers(kEventWaitMs));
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
  returned = false;
  succeeded = true;
  startWorker(stopsThenRuns);
  ASSERT_TRUE(stopAllWorkers(kEventWaitMs));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(succeeded);
  EXPECT_EQ(fake.killRunning(), 0);
}

}  // namespace
