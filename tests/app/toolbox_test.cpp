#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/adb_service.h"
#include "app/device_state.h"
#include "app/globals.h"
#include "app/install_window.h"
#include "app/main_window.h"
#include "app/rw_lock.h"
#include "app/shutdown.h"
#include "bridge/adb_client.h"
#include "bridge/local_processes.h"
#include "platform/ui.h"
#include "platform/wide.h"
#include "platform/workers.h"
#include "tests/support/child_process.h"
#include "tests/app/main_window_without_poller.h"
#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"
#include "tests/support/message_pump.h"
#include "tests/support/files.h"

namespace {

// The main window with the fake as adb and one device, online or not.
class ToolboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createGlobals();
    initLockModule();
    adbClient->setAdbPath(FakeAdb::programPath());
    ASSERT_TRUE(loadMainWindowWithoutPoller());
    mainWindow[MainControl::选择夹EX1].setCurrentTab(6);
    DeviceRecord online, offline;
    online.online = 1;
    online.serial = "SER";
    offline.serial = "OFF";
    devices->append(online);
    devices->append(offline);
    currentDeviceIndex = 1;
  }
  void TearDown() override {
    destroyAndWait(mainWindow);
    setSystemCleanupAtExit(false);
    currentDeviceIndex = 0;
    destroyGlobals();
  }
  void click(MainControl button) {
    SendMessageW(mainWindow[button].handle(), BM_CLICK, 0, 0);
    processPendingEvents();
  }
};

TEST_F(ToolboxTest, EachButtonSendsItsCommandToTheSelectedDeviceOnly) {
  struct Case {
    MainControl button;
    const char* args;
  } cases[] = {
      {MainControl::超级按钮EX4, "-s SER reboot recovery"},
      {MainControl::超级按钮EX5, "-s SER reboot bootloader"},
      {MainControl::超级按钮EX6, "-s SER reboot"},
      {MainControl::超级按钮EX7, "-s SER shell reboot -p"},
      {MainControl::超级按钮EX8, "-s SER remount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    FakeAdb fake;
    fake.on(Match::prefix("-s "), Reply().out("error: closed\r\n").exit(1));
    for (int index : {0, 2, 3}) {  // none, offline, past the end
      currentDeviceIndex = index;
      click(c.button);
    }
    EXPECT_TRUE(fake.runs().empty());
    currentDeviceIndex = 1;
    click(c.button);
    ASSERT_EQ(fake.runs().size(), 1u);
    EXPECT_EQ(fake.runCount(Match::exact(c.args)), 1);
    EXPECT_TRUE(mainWindow.exists());
  }
}

// A process of the given file name that runs until it is ended.
class Holder {
 public:
  Holder(const TempDir& dir, const char* folder, const char* name)
      : Holder(toWide(FakeAdb::copyProgramInto(dir.file(folder), name))) {}
  explicit Holder(const std::wstring& program) : child_(L"\"" + program + L"\" hold") {}
  bool alive() { return child_.wait(0) == STILL_ACTIVE; }
  bool endsWithin(int ms) { return child_.wait(static_cast<DWORD>(ms)) != STILL_ACTIVE; }
  bool started() const { return child_.started(); }
  DWORD pid() const { return child_.pid(); }

 private:
  child_process::Child child_;
};

// Something that starts adb again as soon as it is ended: once the process
// `first` has ended, `again` starts. The listing of the second pass is taken
// once it runs, as it would be whenever the restart is quick.
struct Restart {
  const FakeAdb* fake = nullptr;
  DWORD first = 0;
  std::wstring program;
  std::optional<Holder> again;
  HANDLE started = nullptr;  // set once `again` runs
  bool listed = false;       // a listing has been handed out
} restart;

void restartAfterTheFirstEnds() {
  HANDLE first = OpenProcess(SYNCHRONIZE, FALSE, restart.first);
  if (first) {
    WaitForSingleObject(first, kEventWaitMs);
    CloseHandle(first);
  }
  restart.again.emplace(restart.program);
  restart.fake->waitForRun(Match::exact("hold"), kEventWaitMs, 4);
  SetEvent(restart.started);
}

HANDLE snapshotAfterTheRestart() {
  if (restart.listed) WaitForSingleObject(restart.started, kEventWaitMs);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (snapshot != INVALID_HANDLE_VALUE && Process32First(snapshot, &entry)) restart.listed = true;
  return snapshot;
}

std::string listedName(DWORD pid) {
  Array1<std::string> names;
  Array1<int> ids;
  int count = listLocalProcesses(&names, &ids);
  for (int i = 1; i <= count; ++i)
    if (ids[i] == static_cast<int>(pid)) return names[i];
  return "";
}

using AdbServiceSwitch = ToolboxTest;

// Ended: adb.exe, and an adb.exe started again once the first pass ended
// the first. Left: ADB.EXE (the name is compared byte for byte) and a
// program whose name only reads "adb.exe" in the code page of the listing.
TEST_F(AdbServiceSwitch, ClearingStopsTheServerAndEndsEveryAdbExeTickingItsBoxAgain) {
  FakeAdb fake;
  fake.on(Match::exact("hold"), Reply().hang());
  TempDir dir("switch");
  Holder lower(dir, "lower", "adb.exe"), upper(dir, "upper", "ADB.EXE");
  const std::wstring lookalikeName = L"\u00e2db.exe";
  CreateDirectoryW(toWide(dir.file("lookalike")).c_str(), nullptr);
  const std::wstring lookalikePath = toWide(dir.file("lookalike")) + L"\\" + lookalikeName;
  ASSERT_TRUE(CopyFileW(toWide(FakeAdb::programPath()).c_str(), lookalikePath.c_str(), FALSE));
  Holder lookalike(lookalikePath);
  ASSERT_TRUE(lower.started() && upper.started() && lookalike.started());
  ASSERT_TRUE(fake.waitForRun(Match::exact("hold"), kEventWaitMs, 3));
  ASSERT_EQ(listedName(lookalike.pid()), "adb.exe");  // or this would test nothing

  restart.fake = &fake;
  restart.first = lower.pid();
  restart.program = toWide(FakeAdb::copyProgramInto(dir.file("again"), "adb.exe"));
  restart.started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  restart.listed = false;
  std::thread restarter(restartAfterTheFirstEnds);
  ProcessSnapshotSource before = setProcessSnapshotSource(snapshotAfterTheRestart);
  ControlRef box = mainWindow[MainControl::选择框EX1];
  box.setTicked(true);
  click(MainControl::选择框EX1);
  setProcessSnapshotSource(before);
  restarter.join();
  CloseHandle(restart.started);
  EXPECT_EQ(fake.runCount(Match::exact("kill-server")), 1);
  EXPECT_TRUE(lower.endsWithin(kEventWaitMs));
  ASSERT_TRUE(restart.again && restart.again->started());
  EXPECT_TRUE(restart.again->endsWithin(kEventWaitMs));
  restart.again.reset();
  EXPECT_TRUE(upper.alive());
  EXPECT_TRUE(lookalike.alive());
  EXPECT_TRUE(box.ticked());

  box.setTicked(false);
  click(MainControl::选择框EX1);
  EXPECT_EQ(fake.runCount(Match::exact("start-server")), 1);
  EXPECT_EQ(fake.runCount(Match::exact("kill-server")), 1);
  EXPECT_TRUE(box.ticked());
  EXPECT_TRUE(upper.alive());
}

using ProgramEnd = ToolboxTest;

// The main window goes while an install window waits on adb: the install
// ends, its window closes, the icon goes and every adb.exe is ended.
TEST_F(ProgramEnd, MainWindowEndStopsInstallsAndEndsEveryAdbExe) {
  FakeAdb fake;
  fake.on(Match::exact("hold"), Reply().hang());
  fake.on(Match::prefix("-s SER install"), Reply().chunk(0, "[  5%]").hang());
  TempDir dir("end");
  Holder lower(dir, "lower", "adb.exe"), upper(dir, "upper", "ADB.EXE");
  ASSERT_TRUE(fake.waitForRun(Match::exact("hold"), kEventWaitMs, 2));
  // The install's relative adb path starts from the test's folder.
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  FakeAdb::copyProgramInto(dir.file("adbTool"));
  SetCurrentDirectoryA(dir.path().c_str());
  Worker chooser = startWorker([] {
    DeviceRecord device;
    device.online = 1;
    device.serial = "SER";
    startApkInstall(device, "C:\\apks\\demo.apk");
  });
  bool installRuns = fake.waitForRun(Match::prefix("-s SER install"), kEventWaitMs);
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(installRuns);

  setSystemCleanupAtExit(true);
  mainWindow.destroy();
  ASSERT_TRUE(pumpUntil([] { return !mainWindow.exists(); }));
  EXPECT_TRUE(pumpUntil([&] { return chooser.finished(); }));
  EXPECT_TRUE(stopAllWorkers(kEventWaitMs));
  EXPECT_EQ(liveWindowCount(), 0);
  EXPECT_TRUE(lower.endsWithin(kEventWaitMs));
  EXPECT_TRUE(upper.alive());
}

}  // namespace
