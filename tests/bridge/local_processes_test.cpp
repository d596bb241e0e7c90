#include "bridge/local_processes.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

namespace {

// Where the listing has the process id, or 0.
int indexOf(const Array1<int>& ids, int id) {
  for (int i = 1; i <= ids.size(); ++i)
    if (ids[i] == id) return i;
  return 0;
}

TEST(LocalProcesses, ListsAndEndsASleepingChild) {
  // A suspended copy of this program stands in for a process of the computer.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string cmd = std::string("\"") + self + "\" --gtest_list_tests";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &si, &pi));

  Array1<std::string> names;
  Array1<int> ids;
  names.append("stale");
  int count = listLocalProcesses(&names, &ids);
  ASSERT_GT(count, 1);
  EXPECT_EQ(names.size(), count);
  EXPECT_EQ(ids.size(), count);
  int own = indexOf(ids, static_cast<int>(GetCurrentProcessId()));
  int child = indexOf(ids, static_cast<int>(pi.dwProcessId));
  ASSERT_NE(own, 0);
  ASSERT_NE(child, 0);
  EXPECT_EQ(names[own], "bridge_tests.exe");
  EXPECT_EQ(names[child], "bridge_tests.exe");
  EXPECT_GT(listLocalProcesses(), 1);  // without arrays it only counts

  EXPECT_TRUE(terminateProcessById(static_cast<int>(pi.dwProcessId)));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  ids.clear();
  listLocalProcesses(nullptr, &ids);
  EXPECT_EQ(indexOf(ids, static_cast<int>(pi.dwProcessId)), 0);
}

TEST(LocalProcesses, AnIdWithoutProcessCannotBeEnded) {
  Array1<int> ids;
  listLocalProcesses(nullptr, &ids);
  int unused = 0x7FFFFFF0;
  while (indexOf(ids, unused) != 0) unused -= 4;
  EXPECT_FALSE(terminateProcessById(unused));
}

}  // namespace

// A snapshot source whose first `failures` attempts fail as the system's does
// while a process loads its modules.
int failuresLeft = 0;
int attemptsMade = 0;
HANDLE flakySnapshot() {
  ++attemptsMade;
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
