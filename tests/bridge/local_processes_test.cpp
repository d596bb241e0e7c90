/*
 * Tests the process listing and ending routines against real processes, using suspended copies of
 * this test program as targets. listLocalProcesses fills two parallel 1-based arrays of executable
 * names and process ids, replacing their contents, or only counts when given no arrays.
 * setProcessSnapshotSource swaps the function that takes the system snapshot and returns the
 * previous one; the last test uses it to inject failures and must put the original back. The
 * self-ending test reruns this program as a child, selected by an environment variable.
 */
#include "bridge/local_processes.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <string>

#include "platform/process_start.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/wait.h"

namespace {

// Where the listing has the process id, or 0.
int indexOf(const Array1<int>& ids, int id) {
  // The arrays start at index 1, so 0 can mean "not listed".
  for (int i = 1; i <= ids.size(); ++i)
    if (ids[i] == id) return i;
  return 0;
}

TEST(LocalProcesses, ListsAndEndsASleepingChild) {
  // A suspended copy of this program stands in for a process of the computer.
  std::wstring cmd = L"\"" + child_process::ownPath() + L"\" --gtest_list_tests";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(startProcess(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi));

  Array1<std::string> names;
  Array1<int> ids;
  // The size checks below equal the count, which shows the stale entry was dropped rather than
  // appended to.
  names.append("stale");
  int count = listLocalProcesses(&names, &ids);
  ASSERT_GT(count, 1);
  EXPECT_EQ(names.size(), count);
  EXPECT_EQ(ids.size(), count);
  int own = indexOf(ids, static_cast<int>(GetCurrentProcessId()));
  int child = indexOf(ids, static_cast<int>(pi.dwProcessId));
  ASSERT_NE(own, 0);
  ASSERT_NE(child, 0);
  // Names are bare executable file names, not paths.
  EXPECT_EQ(names[own], "bridge_tests.exe");
  EXPECT_EQ(names[child], "bridge_tests.exe");
  EXPECT_GT(listLocalProcesses(), 1);  // without arrays it only counts

  EXPECT_TRUE(terminateProcessById(static_cast<int>(pi.dwProcessId)));
  // Waiting on the handle confirms the process really ended. Its exit code is 0, the code the
  // ending routine gives it.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, kEventWaitMs), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  ids.clear();
  listLocalProcesses(nullptr, &ids);
  // Once the child has ended, a fresh listing no longer holds its id.
  EXPECT_EQ(indexOf(ids, static_cast<int>(pi.dwProcessId)), 0);
}

// The child half of the next test: runs only when the parent asks for it.
// A process ended from outside exits with the code 0 that the routines give
// it, so only a child that survives both calls exits with 7.
TEST(LocalProcessesChild, TriesToEndItself) {
  // Outside a parent that sets the variable, this test does nothing.
  if (!std::getenv("KESTRELPAD_END_ITSELF_CHILD")) GTEST_SKIP() << "runs as a child of LocalProcesses tests";
  const int own = static_cast<int>(GetCurrentProcessId());
  // Short-circuit evaluation: the by-name call runs only if the by-id call refused.
  bool ended = terminateProcessById(own) || terminateProcessNamed(own, L"bridge_tests.exe");
  ExitProcess(ended ? 1 : 7);
}

TEST(LocalProcesses, NeverEndsItsOwnProcessNorTheSystemsIdleAndSystemProcesses) {
  child_process::SuspendedCopy other;
  ASSERT_TRUE(other.started());
  struct Case {
    int id;
    bool may;
  } cases[] = {{0, false}, {4, false}, {static_cast<int>(GetCurrentProcessId()), false}, {other.pid(), true}};
  for (const Case& c : cases) EXPECT_EQ(mayEndProcess(c.id), c.may) << c.id;

  // The variable is set only while the child is created, so the child inherits it. Clearing it
  // right after keeps it away from later children and from this process's own runs.
  SetEnvironmentVariableW(L"KESTRELPAD_END_ITSELF_CHILD", L"1");
  child_process::Child child(L"\"" + child_process::ownPath() + L"\" --gtest_filter=LocalProcessesChild.TriesToEndItself");
  SetEnvironmentVariableW(L"KESTRELPAD_END_ITSELF_CHILD", nullptr);
  ASSERT_TRUE(child.started());
  // 7 means the child survived both attempts to end itself.
  EXPECT_EQ(child.wait(kEventWaitMs), 7u);
}

// Only the last path component, after either separator, is compared, and the comparison is exact
// and case-sensitive. A directory named adb.exe or a longer name therefore does not match.
TEST(LocalProcesses, ImageFileNamesCompareWholeAndCaseSensitive) {
  struct Case {
    const wchar_t* path;
    bool isAdb;
  } cases[] = {
      {L"C:\\tools\\adbTool\\adb.exe", true},
      {L"adb.exe", true},
      {L"\\Device\\HarddiskVolume2\\tools/adb.exe", true},
      {L"C:\\tools\\ADB.EXE", false},
      {L"C:\\tools\\\u00e2db.exe", false},  // reads "adb.exe" in code page 936 under Wine
      {L"C:\\tools\\xadb.exe", false},
      {L"C:\\adb.exe\\other.exe", false},
      {L"C:\\tools\\adb.exe.lnk", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(imageFileNameIs(c.path, L"adb.exe"), c.isAdb) << fromWide(c.path, CP_UTF8);
  // An empty name matches nothing, not even a path that ends in a separator.
  EXPECT_FALSE(imageFileNameIs(L"C:\\x\\", L""));
}

TEST(LocalProcesses, EndsAProcessByNameOnlyWhenItsOwnNameIsThatName) {
  child_process::SuspendedCopy child;
  ASSERT_TRUE(child.started());
  // A wrong name and a name that differs only in case both refuse. endsWithin(0) then shows the
  // child is still alive.
  EXPECT_FALSE(terminateProcessNamed(child.pid(), L"adb.exe"));
  EXPECT_FALSE(terminateProcessNamed(child.pid(), L"BRIDGE_TESTS.EXE"));
  EXPECT_FALSE(child.endsWithin(0));
  EXPECT_TRUE(terminateProcessNamed(child.pid(), L"bridge_tests.exe"));
  EXPECT_TRUE(child.endsWithin(kEventWaitMs));
}

TEST(LocalProcesses, AnIdWithoutProcessCannotBeEnded) {
  Array1<int> ids;
  listLocalProcesses(nullptr, &ids);
  // Counts down from a high id until no listed process has it.
  int unused = 0x7FFFFFF0;
  while (indexOf(ids, unused) != 0) unused -= 4;
  EXPECT_FALSE(terminateProcessById(unused));
  EXPECT_FALSE(terminateProcessNamed(unused, L"adb.exe"));
}

}  // namespace

// A snapshot source whose first `failures` attempts fail as the system's does
// while a process loads its modules.
int failuresLeft = 0;
// Counts every call, so the test can see that retries stop.
int attemptsMade = 0;
HANDLE flakySnapshot() {
  ++attemptsMade;
  // Each remaining failure returns an invalid handle with ERROR_BAD_LENGTH set, before a real
  // snapshot is taken.
  if (failuresLeft > 0) {
    --failuresLeft;
    SetLastError(ERROR_BAD_LENGTH);
    return INVALID_HANDLE_VALUE;
  }
  return CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
}

TEST(LocalProcesses, ASnapshotThatFailsForAMomentIsTakenAgain) {
  struct Case {
    int failures;
    bool lists;
  } cases[] = {{0, true}, {1, true}, {3, true}, {1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    // The source is restored before any assertion runs, so a failing check cannot leave the flaky
    // source in place for later tests.
    ProcessSnapshotSource before = setProcessSnapshotSource(flakySnapshot);
    failuresLeft = c.failures;
    attemptsMade = 0;
    Array1<std::string> names;
    Array1<int> ids;
    names.append("caller's");
    int count = listLocalProcesses(&names, &ids);
    setProcessSnapshotSource(before);
    if (c.lists) {
      EXPECT_GT(count, 1);
      EXPECT_NE(indexOf(ids, static_cast<int>(GetCurrentProcessId())), 0);
      EXPECT_EQ(names.size(), count);
    } else {
      EXPECT_EQ(count, 0);
      ASSERT_EQ(names.size(), 1);
      EXPECT_EQ(names[1], "caller's");
      EXPECT_EQ(ids.size(), 0);
      EXPECT_LT(attemptsMade, 20);  // it gives up
    }
  }
}
