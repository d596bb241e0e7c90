// The tests' shared bound grows with KESTRELPAD_WAIT_SCALE for runs where
// everything is slow, and stays as it is for anything that is no sensible
// scale.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/wait.h"

namespace {

TEST(WaitScale, IsAWholeNumberFromOneToTheCap) {
  struct Case {
    const char* text;
    int scale;
  } cases[] = {
      {nullptr, 1},
      {"", 1},
      {"1", 1},
      {"3", 3},
      {"007", 7},
      {"20", 20},
      {"21", 20},
      {"99999999999999999999999", 20},
      {"0", 1},
      {"-4", 1},
      {"+4", 1},
      {" 4", 1},
      {"4 ", 1},
      {"2.5", 1},
      {"4x", 1},
      {"x", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(waitScaleFrom(c.text), c.scale) << (c.text ? c.text : "(unset)");
  EXPECT_EQ(kMostWaitScale, 20);
}

// The child half of the next test: runs only when the parent asks for it, and
// exits with its bound in seconds.
TEST(WaitScaleChild, ExitsWithItsBound) {
  if (!std::getenv("KESTRELPAD_WAIT_SCALE_CHILD")) GTEST_SKIP() << "runs as a child of WaitScale tests";
  ExitProcess(static_cast<UINT>(kEventWaitMs / 1000));
}

// Read from the environment the program starts with: a program started with a
// scale of 3 waits three minutes, one started without any one minute.
TEST(WaitScale, TheBoundIsAMinuteTimesTheScaleInTheEnvironment) {
  EXPECT_EQ(kEventWaitMs, 60000 * waitScale());
  // This program's own scale, given back to the environment afterwards.
  char own[64] = {};
  const bool hadOwn = GetEnvironmentVariableA("KESTRELPAD_WAIT_SCALE", own, sizeof own) > 0;
  struct Case {
    const char* scale;  // null: no variable
    DWORD seconds;
  } cases[] = {{"3", 180}, {nullptr, 60}, {"banana", 60}, {"50", 1200}};
  SetEnvironmentVariableA("KESTRELPAD_WAIT_SCALE_CHILD", "1");
  for (const Case& c : cases) {
    SetEnvironmentVariableA("KESTRELPAD_WAIT_SCALE", c.scale);
    child_process::Child child(L"\"" + child_process::ownPath() + L"\" --gtest_filter=WaitScaleChild.ExitsWithItsBound");
    EXPECT_EQ(child.wait(kEventWaitMs), c.seconds) << (c.scale ? c.scale : "(unset)");
  }
  SetEnvironmentVariableA("KESTRELPAD_WAIT_SCALE_CHILD", nullptr);
  SetEnvironmentVariableA("KESTRELPAD_WAIT_SCALE", hadOwn ? own : nullptr);
}

}  // namespace
