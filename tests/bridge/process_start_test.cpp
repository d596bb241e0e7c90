// A start that Wine gives up on because the new process went away while it
// was being set up is made again; the command then runs once. Any other
// failed start is final.
#include <gtest/gtest.h>

#include <string>

#include "bridge/process_runner.h"
#include "platform/process_start.h"
#include "tests/support/fake_adb.h"

namespace {

// A starter whose first `failuresLeft` attempts fail with `failure`, as the
// system's does, before it starts the process.
int failuresLeft = 0;
DWORD failure = ERROR_SUCCESS;
int attemptsMade = 0;
BOOL WINAPI failingStarter(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                           LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags,
                           LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startup,
                           LPPROCESS_INFORMATION process) {
  ++attemptsMade;
  if (failuresLeft > 0) {
    --failuresLeft;
    // What a failed start may leave in the buffer is not what the next attempt must get.
    if (commandLine && *commandLine) commandLine[0] = L'#';
    SetLastError(failure);
    return FALSE;
  }
  return CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                        environment, currentDirectory, startup, process);
}

TEST(ProcessStart, OnlyAStartWhoseProcessWentAwayWhileStartingIsMadeAgain) {
  struct Case {
    const char* what;
    int failures;
    DWORD error;
    bool ran;
    int attempts;
  };
  const Case cases[] = {
      {"no failure", 0, ERROR_SUCCESS, true, 1},
      {"went away twice", 2, ERROR_INTERNAL_ERROR, true, 3},
      {"went away but on the last attempt", kProcessStartAttempts - 1, ERROR_INTERNAL_ERROR, true,
       kProcessStartAttempts},
      {"went away on every attempt", kProcessStartAttempts, ERROR_INTERNAL_ERROR, false, kProcessStartAttempts},
      {"no such program", 1, ERROR_FILE_NOT_FOUND, false, 1},
      {"no right", 1, ERROR_ACCESS_DENIED, false, 1},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    fake.on("devices", Reply().out("List of devices attached\r\n\r\n"));
    failuresLeft = c.failures;
    failure = c.error;
    attemptsMade = 0;
    ProcessStarter before = setProcessStarter(&failingStarter);
    std::string out;
    bool ok = runProcessCaptured(FakeAdb::commandLine("devices"), &out, nullptr, nullptr, nullptr);
    setProcessStarter(before);
    EXPECT_EQ(ok, c.ran) << c.what;
    EXPECT_EQ(attemptsMade, c.attempts) << c.what;
    EXPECT_EQ(fake.runCount("devices"), c.ran ? 1 : 0) << c.what;
    EXPECT_TRUE(fake.unscriptedRuns().empty()) << c.what;
    if (c.ran) {
      EXPECT_EQ(out, "List of devices attached\r\n\r\n") << c.what;
    }
  }
}

}  // namespace
