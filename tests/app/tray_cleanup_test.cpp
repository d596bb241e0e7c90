#include "app/tray_cleanup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/runtime.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

TEST(TrayVersionCode, MapsTheRecordedVersionToItsCode) {
  struct Case {
    VersionFacts facts;
    int code;
  } cases[] = {
      {{.windows9x = true, .tib58 = 0x00530000}, 1},
      {{.windows9x = true, .tib54 = 0x00530000}, 2},
      {{.windows9x = true, .tib7C = 0x00530000}, 3},
      {{.windows9x = true, .tib58 = 0x00530000, .tib54 = 0x00530000}, 1},  // the first that matches
      {{.windows9x = true, .tib58 = 0x00520000}, 0},
      {{.major = 3, .minor = 51}, 4},
      {{.major = 4, .minor = 0}, 4},
      {{.major = 5, .minor = 0}, 5},
      {{.major = 5, .minor = 1}, 6},
      {{.major = 5, .minor = 2}, 7},
      {{.major = 5, .minor = 3}, 0},
      {{.major = 6, .minor = 0}, 8},
      {{.major = 6, .minor = 1}, 9},
      {{.major = 6, .minor = 2}, 10},
      {{.major = 6, .minor = 3}, 11},
      {{.major = 6, .minor = 4}, 12},
      {{.major = 6, .minor = 5}, 0},
      {{.major = 7, .minor = 0}, 0},
      {{.major = 10, .minor = 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(versionCodeFor(c.facts), c.code) << c.facts.major << "." << c.facts.minor << " 9x " << c.facts.windows9x;
}

TEST(TrayVersionCode, TheRunningSystemReadsAsItsOwnVersion) {
  OSVERSIONINFOW v{sizeof v};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_TRUE(GetVersionExW(&v));
#pragma GCC diagnostic pop
  VersionFacts facts{.major = v.dwMajorVersion, .minor = v.dwMinorVersion};
  EXPECT_EQ(getWindowsVersionCode(), versionCodeFor(facts));
  EXPECT_FALSE(isWow64());  // a 32-bit Wine prefix
}

TEST(TrayText, Utf16BytesEndAtTheFirstZeroUnit) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {std::string("a\0b\0\0\0c\0", 8), "ab"},
      {"", ""},
      {std::string("a\0b", 3), "a"},  // an odd last byte is ignored
      {std::string("\x2d\x4e\x87\x65", 4), "中文"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16BytesToText(c.bytes), c.text) << c.text;
}

// The stand-in taskbar of tray_helper.exe, ended with its log read.
class StandInTaskbar {
 public:
  StandInTaskbar()
      : dir_("tray"), log_(dir_.file("log.txt")),
        helper_(L"\"" + toWide(programDirectory() + "\\tray_helper.exe") + L"\" \"" + toWide(log_) + L"\"") {}

  bool ready() {
    for (int i = 0; i < 600 && !fileExists(log_ + ".ready"); ++i) Sleep(50);
    return helper_.started() && fileExists(log_ + ".ready");
  }
  DWORD pid() const { return helper_.pid(); }
  // Closes the stand-in and gives its log.
  std::string finish() {
    HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
    PostMessageA(tray, WM_CLOSE, 0, 0);
    EXPECT_EQ(helper_.wait(30000), 0u);
    return readFileBytes(log_);
  }

 private:
  TempDir dir_;
  std::string log_;
  child_process::Child helper_;
};

DWORD ownerPid(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// Dead owners sit at positions 2 and 5 of the notification-area toolbar
// (buttons 100-106, 104 without a record) and at 1 of the overflow toolbar
// (200-202).
TEST(TrayCleanup, DeletesOnlyDeadIconsHighestFirstOnTheToolbarsOfItsVersion) {
  const std::string trayCleaned = "tray 5\ntray 2\n", overflowCleaned = "overflow 1\n";
  const std::string trayLeftCleaned = "left tray 100 101 103 104 106\n", trayLeftAll = "left tray 100 101 102 103 104 105 106\n";
  const std::string overflowLeftCleaned = "left overflow 200 202\n", overflowLeftAll = "left overflow 200 201 202\n";
  struct Case {
    int code;
    std::string log;
  } cases[] = {
      {0, trayLeftAll + overflowLeftAll},
      {5, trayLeftAll + overflowLeftAll},
      {6, trayCleaned + trayLeftCleaned + overflowLeftAll},
      {7, trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned},
      {9, trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned},
      {12, trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    StandInTaskbar taskbar;
    ASSERT_TRUE(taskbar.ready());
    // The tree found must be the stand-in's, not a taskbar of Wine's desktop.
    ASSERT_NE(findTrayToolbar(), nullptr);
    ASSERT_EQ(ownerPid(findTrayToolbar()), taskbar.pid());
    ASSERT_EQ(ownerPid(findOverflowToolbar()), taskbar.pid());
    windowsVersionCode = c.code;
    runningUnderWow64 = false;
    trayDataOffset = 12;
    cleanTrayToolbars();
    EXPECT_EQ(taskbar.finish(), c.log);
  }
}

TEST(TrayCleanup, WholeCleanUpFollowsTheRunningVersion) {
  StandInTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready());
  cleanNotificationArea();
  EXPECT_EQ(windowsVersionCode, getWindowsVersionCode());
  EXPECT_FALSE(runningUnderWow64);
  EXPECT_EQ(trayDataOffset, 12);
  std::string log = taskbar.finish();
  bool cleans = windowsVersionCode >= 6;
  EXPECT_EQ(log.find("tray 5\ntray 2\n") == 0, cleans) << log;
}

TEST(TrayCleanup, NoTaskbarFindsNothing) {
  if (FindWindowA("Shell_TrayWnd", nullptr) && findTrayToolbar()) GTEST_SKIP() << "a taskbar with a toolbar exists";
  EXPECT_EQ(findTrayToolbar(), nullptr);
  windowsVersionCode = 9;
  cleanTrayToolbars();  // nothing to clean, nothing fails
}

}  // namespace
