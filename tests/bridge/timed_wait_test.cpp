#include "bridge/timed_wait.h"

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

// A window of the test thread that records the order of what happened.
struct Recorder {
  static std::vector<std::string>* log;
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP) log->push_back("handled " + std::to_string(wp));
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window = nullptr;
  explicit Recorder(std::vector<std::string>& into) {
    log = &into;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DelayTestRecorder";
    RegisterClassA(&wc);
    window = CreateWindowA("DelayTestRecorder", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           wc.hInstance, nullptr);
  }
  ~Recorder() { DestroyWindow(window); }
};
std::vector<std::string>* Recorder::log = nullptr;

TEST(Delay, MessagesPostedToTheWaitingThreadAreHandledBeforeTheWaitEnds) {
  std::vector<std::string> log;
  Recorder recorder(log);
  ASSERT_NE(recorder.window, nullptr);
  PostMessageA(recorder.window, WM_APP, 1, 0);  // already waiting when the wait begins
  std::thread poster([&] {
    Sleep(50);
    PostMessageA(recorder.window, WM_APP, 2, 0);
  });
  delay(400);
  log.push_back("delay returned");
  poster.join();
  std::vector<std::string> want = {"handled 1", "handled 2", "delay returned"};
  EXPECT_EQ(log, want);
}

TEST(Delay, WaitsOfZeroOrLessReturnAtOnceAndKeepAQuitRequest) {
  // A helper that would post its message only much later: the waits must be
  // over before it does.
  std::vector<std::string> log;
  Recorder recorder(log);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread late([&] {
    if (WaitForSingleObject(release, 20000) == WAIT_TIMEOUT)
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
