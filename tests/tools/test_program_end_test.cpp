// A test program leaves nothing running when it ends: whatever it started,
// and whatever those started, ends with it, whether a test waited for it or
// not; the fake adb's runs end already with the fake. Under Wine such a
// process would hold the test's output open and keep ctest waiting until the
// test's time-out.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/handle_owner.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace {

constexpr const wchar_t* kGateVariable = L"KESTRELPAD_LEAVE_RUNS_CHILD";

// Starts the fake adb with these arguments and lets it go: nothing here
// waits for it or ends it.
bool startAndLeave(const std::string& args) {
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + toWide(FakeAdb::programPath()) + L"\" " + toWide(args);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// The child half of the next test: runs only when the parent asks for it.
// Starts a run of the fake that hangs and one that leaves a hanging run
// behind and exits, then ends once the parent has seen them (the gate file
// named by the variable), ending neither.
TEST(TestProgramEndChild, LeavesHangingRunsBehind) {
  const std::optional<std::string> gate = environmentVariable(kGateVariable);
  if (!gate) GTEST_SKIP() << "runs as a child of TestProgramEnd tests";
  ASSERT_TRUE(startAndLeave("hang"));
  ASSERT_TRUE(startAndLeave("leave-behind"));
  ASSERT_TRUE(waitUntil([&] { return fileExists(*gate); }));
}

TEST(TestProgramEnd, EndsEveryProcessItStartedAndTheirs) {
  FakeAdb fake;
  fake.on("hang", Reply().hang());
  fake.on("leave-behind", Reply().spawn("hang"));
  const std::string gate = fake.file("seen");
  SetEnvironmentVariableW(kGateVariable, toWide(gate).c_str());
  child_process::Child child(L"\"" + child_process::ownPath() +
                             L"\" --gtest_filter=TestProgramEndChild.LeavesHangingRunsBehind");
  SetEnvironmentVariableW(kGateVariable, nullptr);
  ASSERT_TRUE(child.started());

  // The child's own hanging run, and the one whose parent has already gone.
  ASSERT_TRUE(fake.waitForRun("hang", kEventWaitMs, 2));
  std::vector<OwnedHandle> hanging;
  for (const FakeRun& run : fake.runs()) {
    if (run.args != "hang") continue;
    OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, run.pid));
    ASSERT_TRUE(process) << run.pid;
    ASSERT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << run.pid;
    hanging.push_back(std::move(process));
  }
  ASSERT_EQ(hanging.size(), 2u);

  writeFileBytes(gate, "");
  ASSERT_EQ(child.wait(kEventWaitMs), 0u);
  for (const OwnedHandle& process : hanging)
    EXPECT_EQ(WaitForSingleObject(process.get(), kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0))
        << "a run the test program left is still running after it ended";
}

// A run still starting when its test ends has no line in the log yet (held
// here before its first step); once past that it would hang with nothing left
// to end it. The fake's end ends it all the same.
TEST(FakeAdb, EndsItsRunsWhetherTheyHaveLoggedThemselvesOrNot) {
  OwnedHandle starting;
  {
    FakeAdb fake;
    fake.on("shell getevent", Reply().hang());
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + toWide(FakeAdb::programPath()) + L"\" shell getevent";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                               &pi));
    CloseHandle(pi.hThread);
    starting.reset(pi.hProcess);
    EXPECT_TRUE(fake.runs().empty());
  }
  EXPECT_EQ(WaitForSingleObject(starting.get(), kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
