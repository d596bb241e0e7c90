#include "bridge/timed_wait.h"
#include "platform/handle_owner.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Delay, UnitChoosesTheFactorAndAnyOtherUnitIsTheFactor) {
  struct Case {
    int amount, unit;
    std::int64_t due;
  } cases[] = {
      {1500, 0, -15000000LL},   {2, 1, -20000000LL},       {1, 2, -600000000LL},
      {1, 3, -36000000000LL},   {10, 7, -700000LL},        {0, 0, 0},
      {-5, 0, 50000LL},         {0, 3, 0},                 {3, -1, 30000LL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(delayDueTime(c.amount, c.unit), c.due) << c.amount << " unit " << c.unit;
}

// A window of the test thread that records the order of what happened, and
// sets `handled` when it has handled message 1.
struct Recorder {
  static std::vector<std::string>* log;
  static HANDLE handled;
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) {
      log->push_back("handled " + std::to_string(wp));
      if (wp == 1 && handled) SetEvent(handled);
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window = nullptr;
  explicit Recorder(std::vector<std::string>& into, HANDLE handledFirst = nullptr) {
    log = &into;
    handled = handledFirst;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DelayTestRecorder";
    RegisterClassA(&wc);
    window = CreateWindowA("DelayTestRecorder", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }
  ~Recorder() {
    DestroyWindow(window);
    handled = nullptr;
  }
};
std::vector<std::string>* Recorder::log = nullptr;
HANDLE Recorder::handled = nullptr;

TEST(Delay, MessagesPostedToTheWaitingThreadAreHandledBeforeTheWaitEnds) {
  // Message 1 waits in the queue when the wait begins. Message 2 comes from a
  // helper once the wait has handled message 1, so while the wait runs; but a
  // helper held up until the wait was nearly due tells nothing about it, and
  // the round is then run again with a longer wait.
  constexpr ULONGLONG kTimerSlackMs = 100;
  for (int waitMs = 400; waitMs <= 12800; waitMs *= 2) {
    SCOPED_TRACE("a wait of " + std::to_string(waitMs) + " ms");
    std::vector<std::string> log;
    OwnedHandle handledFirst(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OwnedHandle waitOver(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(handledFirst && waitOver);
    Recorder recorder(log, handledFirst.get());
    ASSERT_NE(recorder.window, nullptr);
    PostMessageA(recorder.window, WM_APP, 1, 0);
    std::atomic<ULONGLONG> postedAfterMs{0};
    const ULONGLONG start = GetTickCount64();
    std::thread poster([&] {
      HANDLE either[2] = {handledFirst.get(), waitOver.get()};
      if (WaitForMultipleObjects(2, either, FALSE, INFINITE) != WAIT_OBJECT_0) return;
      // So that the wait is back asleep rather than still dispatching message 1.
      Sleep(50);
      PostMessageA(recorder.window, WM_APP, 2, 0);
      postedAfterMs = GetTickCount64() - start;
    });
    delay(waitMs);
    log.push_back("delay returned");
    SetEvent(waitOver.get());
    poster.join();
    // A message 2 posted after the wait stays out of the next round.
    MSG late;
    while (PeekMessageA(&late, recorder.window, 0, 0, PM_REMOVE)) {
    }

    ASSERT_EQ(log.front(), "handled 1") << "a message already waiting was not handled inside the wait";
    const bool postedWellBeforeDue = postedAfterMs != 0 && postedAfterMs + kTimerSlackMs < ULONGLONG(waitMs);
    if (!postedWellBeforeDue) continue;
    std::vector<std::string> want = {"handled 1", "handled 2", "delay returned"};
    EXPECT_EQ(log, want);
    return;
  }
  GTEST_SKIP() << "the helper never posted well before the wait was due";
}

TEST(Delay, WaitsOfZeroOrLessReturnAtOnceAndKeepAQuitRequest) {
  // A helper that would post its message only much later: the waits must be
  // over before it does.
  std::vector<std::string> log;
  Recorder recorder(log);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread late([&] {
    if (WaitForSingleObject(release, kEventWaitMs) == WAIT_TIMEOUT)
      PostMessageA(recorder.window, WM_APP, 9, 0);
  });
  delay(0);
  delay(-5);
  delay(-5, 3);
  // Positive due times are absolute: these would lie centuries ahead.
  delay(-10000000, 3);
  delay(-2000000000, 3);
  log.push_back("delays returned");
  SetEvent(release);
  late.join();
  CloseHandle(release);
  std::vector<std::string> want = {"delays returned"};
  EXPECT_EQ(log, want);

  // A quit request met during a wait stays for the thread's own loop.
  PostQuitMessage(7);
  delay(30);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
