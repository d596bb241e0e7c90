// A test program leaves nothing running when it ends: whatever it started,
// and whatever those started, ends with it, whether a test waited for it or
// not; the fake adb's runs end already with the fake. Under Wine such a
// process would hold the test's output open and keep ctest waiting until the
// test's time-out.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/handle_owner.h"
#include "platform/process_start.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/process_job.h"
#include "tests/support/wait.h"

namespace {

constexpr const wchar_t* kGateVariable = L"KESTRELPAD_LEAVE_RUNS_CHILD";

// Starts the fake adb with these arguments and lets it go: nothing here
// waits for it or ends it.
bool startAndLeave(const std::string& args) {
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + toWide(FakeAdb::programPath()) + L"\" " + toWide(args);
  if (!startProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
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
    ASSERT_TRUE(startProcess(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                             &pi));
    CloseHandle(pi.hThread);
    starting.reset(pi.hProcess);
    EXPECT_TRUE(fake.runs().empty());
  }
  EXPECT_EQ(WaitForSingleObject(starting.get(), kEventWaitMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

// A run of the fake outside this program's job, as another test program's
// run is: started suspended, with the session's desktop process (in no job)
// as its parent, and held in a job of its own that ends it when it goes and
// when the test program ends, however it ends.
class RunOutsideTheJob {
 public:
  RunOutsideTheJob() {
    DWORD desktopId = processIdNamed(L"explorer.exe");
    OwnedHandle desktop(OpenProcess(PROCESS_CREATE_PROCESS, FALSE, desktopId));
    job_.reset(CreateJobObjectW(nullptr, nullptr));
    if (!desktop || !job_) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) return;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    HANDLE parent = desktop.get();
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return;
    bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                            sizeof parent, nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.lpAttributeList = attributes;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + toWide(FakeAdb::programPath()) + L"\" devices";
    bool started = listed && startProcess(nullptr, line.data(), nullptr, nullptr, FALSE,
                                          CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                          &si.StartupInfo, &pi);
    DeleteProcThreadAttributeList(attributes);
    if (!started) return;
    CloseHandle(pi.hThread);
    process_.reset(pi.hProcess);
    if (!AssignProcessToJobObject(job_.get(), process_.get())) TerminateProcess(process_.get(), 1);
  }
  ~RunOutsideTheJob() {
    if (process_) TerminateProcess(process_.get(), 1);
  }
  RunOutsideTheJob(const RunOutsideTheJob&) = delete;
  RunOutsideTheJob& operator=(const RunOutsideTheJob&) = delete;

  // Running, and in its own job only.
  bool ready() const {
    BOOL inOwnJob = FALSE;
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT &&
           IsProcessInJob(process_.get(), job_.get(), &inOwnJob) && inOwnJob;
  }
  HANDLE handle() const { return process_.get(); }
  DWORD id() const { return GetProcessId(process_.get()); }

 private:
  static DWORD processIdNamed(const wchar_t* name) {
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
      if (_wcsicmp(entry.szExeFile, name) == 0) return entry.th32ProcessID;
    return 0;
  }

  OwnedHandle job_;      // declared first: it outlives the process handle
  OwnedHandle process_;
};

// The fixture ends the runs of the fake it finds in its job by their ids; a
// member that ends after the ids were read leaves its id to another process,
// and a run of the fake that another test program has just started, under
// that id, would be ended before it logged itself. Only processes of this
// program's job come out of the ids.
TEST(TestProgramJob, OpensOnlyItsOwnMembersWhateverIdsItIsGiven) {
  RunOutsideTheJob outside;
  ASSERT_TRUE(outside.ready());
  ASSERT_FALSE(isInThisProgramsJob(outside.handle()));
  child_process::SuspendedCopy member;
  ASSERT_TRUE(member.started());

  std::vector<OwnedHandle> opened =
      openJobMembersAmong({outside.id(), static_cast<DWORD>(member.pid())}, SYNCHRONIZE);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(GetProcessId(opened[0].get()), static_cast<DWORD>(member.pid()));
}

}  // namespace
