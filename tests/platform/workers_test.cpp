#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/support/wait.h"

namespace {

std::atomic<int> passes{0};
std::atomic<bool> sleptFully{true};

// Sleeps far longer than any wait of the test, however the bound is scaled.
void sleepsLong(int) {
  ++passes;
  sleptFully = sleepUnlessStopped(2 * kEventWaitMs);
}

TEST(Workers, AStopRequestWakesTheWorkerFromItsWait) {
  Worker worker = startWorker(sleepsLong, 0);
  ASSERT_TRUE(worker);
  ASSERT_TRUE(waitUntil([] { return passes > 0; }));
  // Asked any sooner, the worker would see the request before its wait and
  // never need waking.
  giveTimeToGetPast();
  EXPECT_FALSE(worker.finished());
  worker.requestStop();
  EXPECT_TRUE(worker.stopRequested());
  // Far less than the worker's sleep: only waking it ends it in time.
  ASSERT_TRUE(stopAllWorkers(kEventWaitMs));
  EXPECT_TRUE(worker.finished());
  EXPECT_FALSE(sleptFully);
  EXPECT_EQ(runningWorkerCount(), 0);
}

std::atomic<bool> stopSeenInside{false};
void checksItsOwnFlag() {
  while (!stopRequested()) Sleep(1);
  stopSeenInside = currentWorker().stopRequested();
}

TEST(Workers, StopAllReachesWorkersWithoutAnArgument) {
  startWorker(checksItsOwnFlag);
  EXPECT_EQ(runningWorkerCount(), 1);
  ASSERT_TRUE(stopAllWorkers(kEventWaitMs));
  EXPECT_TRUE(stopSeenInside);
  // Elsewhere than on a worker there is nothing to stop and waits run out.
  EXPECT_FALSE(stopRequested());
  EXPECT_FALSE(currentWorker());
  EXPECT_TRUE(sleepUnlessStopped(1));
}

constexpr ControlDesign kOne[] = {{0, "编辑框1", ControlKind::EditBox, onWindow, 0, 0, 100, 20, ""}};
const WindowDesign kWindow{"工作", "工作", 0, 0, 200, 100, kOne};
WindowRef window;
std::atomic<int> writes{0};

// Writes the window from its own thread until asked to stop, as the
// application's workers do.
void writesTheWindow() {
  while (!stopRequested()) {
    window.runOnThread([] { window[0].setText("工作中"); });
    ++writes;
  }
}

TEST(Workers, WaitingForWorkersServesTheirWritesToThisThreadsWindow) {
  window = loadWindow(kWindow, LoadMode::Modeless);
  startWorker(writesTheWindow);
  while (writes < 3) processPendingEvents();
  // The worker may be inside a write to this thread's window right now: the
  // wait must serve it, or neither side would move.
  EXPECT_TRUE(stopAllWorkers(kEventWaitMs));
  EXPECT_EQ(window[0].text(), "工作中");
  window.destroy();
  while (window.exists()) processPendingEvents();
}

TEST(Workers, RunOnThreadOnAGoneWindowRunsNothing) {
  WindowRef gone = loadWindow(kWindow, LoadMode::Modeless);
  gone.destroy();
  while (gone.exists()) processPendingEvents();
  bool ran = false;
  EXPECT_FALSE(gone.runOnThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
