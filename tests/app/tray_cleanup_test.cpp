#include "app/tray_cleanup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/runtime.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"
#include "tests/tray_helper/stand_in.h"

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
  EXPECT_FALSE(isWow64());  // a 32-bit Wine prefix, or a 64-bit program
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

// Each case: a taskbar's button record layout, the width of the reader's
// addresses, the data word as two halves, and the tray record's address taken
// from it.
TEST(TrayRecordAddress, IsTheDataWordOnlyWhenItCanBeReached) {
  constexpr ButtonRecordLayout r32 = kButtonRecord32, r64 = kButtonRecord64;
  struct Case {
    const char* what;
    ButtonRecordLayout taskbar;
    int reader;       // the reading program's address bytes
    DWORD low, high;  // the words at the data offset and 4 bytes on
    std::optional<std::uint64_t> address;
  } cases[] = {
      {"32-bit system", r32, 4, 0x00401000, 0, 0x00401000},
      {"32-bit system: the word after it is no part of it", r32, 4, 0x00401000, 0x7FFE0000, 0x00401000},
      {"32-bit system, no record", r32, 4, 0xFFFFFFFF, 0, std::nullopt},
      {"WOW64, below 4 GB", r64, 4, 0x02A31F40, 0, 0x02A31F40},
      {"WOW64, above 4 GB", r64, 4, 0x02A31F40, 0x000001F2, std::nullopt},
      {"WOW64, above 4 GB with a low half of 0", r64, 4, 0, 1, std::nullopt},
      {"WOW64, no record", r64, 4, 0xFFFFFFFF, 0xFFFFFFFF, std::nullopt},
      {"64-bit program, below 4 GB", r64, 8, 0x02A31F40, 0, 0x02A31F40},
      {"64-bit program, above 4 GB", r64, 8, 0x02A31F40, 0x000001F2, 0x000001F202A31F40},
      {"64-bit program, above 4 GB with a low half of 0", r64, 8, 0, 1, 0x0000000100000000},
      {"64-bit program, no record", r64, 8, 0xFFFFFFFF, 0xFFFFFFFF, std::nullopt},
      {"64-bit program, no record in the low half alone", r64, 8, 0xFFFFFFFF, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char button[24];
    std::memset(button, 0xA5, sizeof button);  // what else the record holds
    std::memcpy(button + c.taskbar.dataOffset, &c.low, 4);
    std::memcpy(button + c.taskbar.dataOffset + 4, &c.high, 4);
    EXPECT_EQ(trayRecordAddress(button, c.taskbar.dataOffset, c.taskbar.dataBytes, c.reader), c.address);
  }
  // A 64-bit taskbar's word is taken at byte 16, whatever lies at byte 12.
  unsigned char button[24] = {};
  DWORD atTwelve = 0x00500000, atSixteen = 0x00600000;
  std::memcpy(button + 12, &atTwelve, 4);
  std::memcpy(button + 16, &atSixteen, 4);
  EXPECT_EQ(trayRecordAddress(button, r64.dataOffset, r64.dataBytes, 4).value_or(0), atSixteen);
  EXPECT_EQ(trayRecordAddress(button, r64.dataOffset, r64.dataBytes, 8).value_or(0), atSixteen);
  EXPECT_EQ(trayRecordAddress(button, r32.dataOffset, r32.dataBytes, 4).value_or(0), atTwelve);
}

// The taskbar's layout is the system's: the 64-bit one under WOW64, else this
// program's own, which is the 64-bit one in a 64-bit program.
TEST(TrayRecordAddress, TheTaskbarWritesTheLayoutOfTheSystemsWidth) {
  EXPECT_EQ(taskbarButtonRecord(true).dataOffset, 16);
  EXPECT_EQ(taskbarButtonRecord(true).dataBytes, 8);
  EXPECT_EQ(taskbarButtonRecord(false).dataOffset, sizeof(void*) == 8 ? 16 : 12);
  EXPECT_EQ(taskbarButtonRecord(false).dataBytes, static_cast<int>(sizeof(void*)));
}

DWORD ownerPid(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The stand-in taskbar of tray_helper.exe, ended with its log read.
class StandInTaskbar {
 public:
  explicit StandInTaskbar(const std::string& mode = "")
      : dir_("tray"), log_(dir_.file("log.txt")),
        helper_(L"\"" + toWide(programDirectory() + "\\tray_helper.exe") + L"\" \"" + toWide(log_) + L"\" " +
                toWide(mode)) {
    if (!helper_.started()) startError_ = GetLastError();
  }

  // True once the tree stands. A stand-in that did not start, or ended first
  // (one whose tree could not stand, or that found its records where they
  // test nothing), fails the test with what went wrong.
  bool ready() {
    if (!helper_.started()) {
      ADD_FAILURE() << "the stand-in taskbar did not start: error " << startError_;
      return false;
    }
    const std::string readyFile = log_ + ".ready";
    waitUntil([&] { return fileExists(readyFile) || helper_.wait(0) != STILL_ACTIVE; });
    if (!fileExists(readyFile)) {
      DWORD code = helper_.wait(0);
      if (code == STILL_ACTIVE) {
        ADD_FAILURE() << "the stand-in taskbar never stood";
      } else {
        const std::string said = fileExists(log_) ? readFileBytes(log_) : "";
        ADD_FAILURE() << "the stand-in taskbar ended with " << code << " before it stood: " << said;
      }
      return false;
    }
    // Its own window, among any others of that class the session may hold.
    for (HWND w = FindWindowExA(nullptr, nullptr, kStandInHolderClass, nullptr); w && !holder_;
         w = FindWindowExA(nullptr, w, kStandInHolderClass, nullptr))
      if (ownerPid(w) == helper_.pid()) holder_ = w;
    if (!holder_) ADD_FAILURE() << "the stand-in taskbar stood without its own window";
    return holder_ != nullptr;
  }
  DWORD pid() const { return helper_.pid(); }
  // Runs the clean-up between the marks that tell the stand-in its traffic
  // from that of anything else in the session.
  void clean(const std::function<void()>& cleanUp) {
    EXPECT_EQ(SendMessageA(holder_, kCleanUpStarts, 0, 0), 1);
    cleanUp();
    EXPECT_EQ(SendMessageA(holder_, kCleanUpEnded, 0, 0), 1);
  }
  // Closes the stand-in and gives its log.
  std::string finish() {
    PostMessageA(holder_, WM_CLOSE, 0, 0);
    EXPECT_EQ(helper_.wait(kEventWaitMs), 0u);
    return readFileBytes(log_);
  }

 private:
  TempDir dir_;
  std::string log_;
  child_process::Child helper_;
  DWORD startError_ = 0;
  HWND holder_ = nullptr;
};

// The stand-in is built with this test's toolchain: its records have this
// program's width, as a taskbar's have the system's.
void useOwnLayout() {
  runningUnderWow64 = false;
  trayDataOffset = kOwnButtonRecord.dataOffset;
  trayDataBytes = kOwnButtonRecord.dataBytes;
}

// Dead owners sit at positions 2 and 5 of the notification-area toolbar
// (buttons 100-106, 104 without a record) and at 1 of the overflow toolbar
// (200-202). The exchange block made in the taskbar's process is released
// each time ("blocks kept 0").
TEST(TrayCleanup, DeletesOnlyDeadIconsHighestFirstOnTheToolbarsOfItsVersion) {
  const std::string trayCleaned = "tray 5\ntray 2\n", overflowCleaned = "overflow 1\n";
  const std::string trayLeftCleaned = "left tray 100 101 103 104 106\n", trayLeftAll = "left tray 100 101 102 103 104 105 106\n";
  const std::string overflowLeftCleaned = "left overflow 200 202\n", overflowLeftAll = "left overflow 200 201 202\n";
  const std::string freed = "blocks kept 0\n";
  struct Case {
    int code;
    std::string mode, log;
  } cases[] = {
      {0, "", trayLeftAll + overflowLeftAll + freed},
      {5, "", trayLeftAll + overflowLeftAll + freed},
      {6, "", trayCleaned + trayLeftCleaned + overflowLeftAll + freed},
      {7, "", trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned + freed},
      {9, "", trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned + freed},
      {12, "", trayCleaned + overflowCleaned + trayLeftCleaned + overflowLeftCleaned + freed},
      // A program adds its icon (99, live) at position 5 once every button
      // has been read: position 5 now holds a live icon and is left alone,
      // position 2 still holds the dead one it held.
      {6, "insert-at-5", "tray 2\nleft tray 100 101 103 104 99 105 106\n" + overflowLeftAll + freed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SCOPED_TRACE(c.mode);
    StandInTaskbar taskbar(c.mode);
    ASSERT_TRUE(taskbar.ready());
    // The tree found must be the stand-in's, not a taskbar of Wine's desktop.
    ASSERT_NE(findTrayToolbar(), nullptr);
    ASSERT_EQ(ownerPid(findTrayToolbar()), taskbar.pid());
    ASSERT_EQ(ownerPid(findOverflowToolbar()), taskbar.pid());
    windowsVersionCode = c.code;
    useOwnLayout();
    taskbar.clean(cleanTrayToolbars);
    EXPECT_EQ(taskbar.finish(), c.log);
  }
}

TEST(TrayCleanup, WholeCleanUpFollowsTheRunningVersion) {
  StandInTaskbar taskbar;
  ASSERT_TRUE(taskbar.ready());
  taskbar.clean(cleanNotificationArea);
  EXPECT_EQ(windowsVersionCode, getWindowsVersionCode());
  EXPECT_FALSE(runningUnderWow64);
  EXPECT_EQ(trayDataOffset, kOwnButtonRecord.dataOffset);
  EXPECT_EQ(trayDataBytes, kOwnButtonRecord.dataBytes);
  std::string log = taskbar.finish();
  bool cleans = windowsVersionCode >= 6;
  EXPECT_EQ(log.find("tray 5\ntray 2\n") == 0, cleans) << log;
}

// A taskbar tree that lacks one of its windows gives no toolbar, and its
// buttons, dead owners and all, stay; a toolbar of the other tree that is
// whole is still cleaned.
TEST(TrayCleanup, ATreeWithoutOneOfItsWindowsFindsNothingThere) {
  const std::string trayLeftAll = "left tray 100 101 102 103 104 105 106\n";
  const std::string overflowLeftAll = "left overflow 200 201 202\n";
  const std::string trayCleaned = "tray 5\ntray 2\n", trayLeftCleaned = "left tray 100 101 103 104 106\n";
  const std::string overflowCleaned = "overflow 1\n", overflowLeftCleaned = "left overflow 200 202\n";
  struct Case {
    std::string mode;
    bool trayFound, overflowFound;
    std::string log;
  } cases[] = {
      {"no-Shell_TrayWnd", false, true, overflowCleaned + trayLeftAll + overflowLeftCleaned},
      {"no-TrayNotifyWnd", false, true, overflowCleaned + trayLeftAll + overflowLeftCleaned},
      {"no-SysPager", false, true, overflowCleaned + trayLeftAll + overflowLeftCleaned},
      {"no-tray-toolbar", false, true, overflowCleaned + trayLeftAll + overflowLeftCleaned},
      {"no-NotifyIconOverflowWindow", true, false, trayCleaned + trayLeftCleaned + overflowLeftAll},
      {"no-overflow-toolbar", true, false, trayCleaned + trayLeftCleaned + overflowLeftAll},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    StandInTaskbar taskbar(c.mode);
    ASSERT_TRUE(taskbar.ready());
    HWND tray = findTrayToolbar(), overflow = findOverflowToolbar();
    EXPECT_EQ(tray != nullptr, c.trayFound);
    EXPECT_EQ(overflow != nullptr, c.overflowFound);
    if (tray) {
      EXPECT_EQ(ownerPid(tray), taskbar.pid());
    }
    if (overflow) {
      EXPECT_EQ(ownerPid(overflow), taskbar.pid());
    }
    windowsVersionCode = 9;
    useOwnLayout();
    taskbar.clean(cleanTrayToolbars);
    EXPECT_EQ(taskbar.finish(), c.log + "blocks kept 0\n");
  }
}

}  // namespace
