/*
 * Tests the install feature at three levels: the text helpers that build the adb command line and
 * read progress from its output, the progress window driven by a fake adb, and the whole flow from
 * the main window's install action through the file dialog to that window. Window tests run the
 * install on a worker thread while the test thread pumps messages, since the window's label and
 * bar are served here. A subclass procedure logs every text and position those two controls
 * receive into the fixture's writes, through the shared writeLog pointer, which is set in SetUp
 * and cleared in TearDown. Globals are created first and destroyed last, after windows and workers
 * are gone.
 */
#include "app/install_window.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/rw_lock.h"
#include "platform/ui.h"
#include "platform/wide.h"
#include "platform/workers.h"
#include "tests/app/main_window_without_poller.h"
#include "tests/support/fake_adb.h"
#include "tests/support/message_pump.h"
#include "tests/support/files.h"

namespace {


// A separator counts only if it ends before start, with 0 meaning the whole text: in "a\b\c" the
// separators sit at 1 and 3, so start 5 keeps "c" but start 4 drops the one at 3 and keeps "b\c".
// No match or an empty separator gives "". With ignoreCase, "a" also matches the "A" at 1, but the
// last match is the "a" at 3, giving "z".
TEST(InstallText, AfterTheLastSeparatorBeforeAPosition) {
  struct Case {
    std::string text, separator;
    int start;
    bool ignoreCase;
    std::string want;
  } cases[] = {
      {".\\adbTool\\adb.exe -s SER install -r C:\\apks\\demo.apk", "\\", 0, false, "demo.apk"},
      {"a\\b\\c", "\\", 4, false, "b\\c"},  // the second "\" ends at 4, not before it
      {"a\\b\\c", "\\", 5, false, "c"},
      {"abc", "\\", 0, false, ""},
      {"xAyaz", "a", 0, true, "z"},
      {"xAyaz", "A", 0, false, "yaz"},
      {"新建文件夹\\demo.apk", "\\", 0, false, "demo.apk"},
      {"abc", "", 0, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textAfterLastSeparator(c.text, c.separator, c.start, c.ignoreCase), c.want) << c.text << " " << c.start;
}

// The path is quoted only when it holds a blank, so adb gets it as one argument; a path without
// one is appended as it is.
TEST(InstallText, CommandLineKeepsAPathWithABlankAsOneArgument) {
  struct Case {
    std::string path, line;
  } cases[] = {
      {"C:\\apks\\demo.apk", ".\\adbTool\\adb.exe -s SER install -r C:\\apks\\demo.apk"},
      {"C:\\Users\\Zhang San\\Downloads\\demo.apk",
       ".\\adbTool\\adb.exe -s SER install -r \"C:\\Users\\Zhang San\\Downloads\\demo.apk\""},
      {"D:\\新建文件夹 (2)\\demo.apk", ".\\adbTool\\adb.exe -s SER install -r \"D:\\新建文件夹 (2)\\demo.apk\""},
  };
  for (const Case& c : cases) EXPECT_EQ(installCommandLineFor("SER", c.path), c.line) << c.path;
}

// Text is what lies between the first "[" and the next "%", trimmed of ASCII and full-width
// blanks, and value is its leading digits, or 0 when it starts with none, as "a [ 7" shows.
// Without a closing "%" both are empty. 250 is kept as read here; the bar's limit applies only in
// the window.
TEST(InstallText, ProgressComesFromTheFirstBracketOfARead) {
  struct Case {
    std::string read, text;
    int value;
  } cases[] = {
      {"[  1%]", "1", 1},
      {"[ 50%]", "50", 50},
      {"[100%]", "100", 100},
      {"Transferring: [ 45abc%] x", "45abc", 45},
      {"[ 50% no end", "", 0},
      {"[%]", "", 0},
      {"[250%]", "250", 250},
      {"[ 5%][ 6%]", "5", 5},
      {"[ a [ 7%]", "a [ 7", 0},
      {std::string("\0[ 9%]", 6), "", 0},  // the text ends at the zero byte
      {"[　8　%]", "8", 8},                 // full-width blanks are trimmed
  };
  for (const Case& c : cases) {
    InstallProgress p = progressInRead(c.read);
    EXPECT_EQ(p.text, c.text) << c.read;
    EXPECT_EQ(p.value, c.value) << c.read;
  }
}

// Records every text and position the window's label and bar receive.
std::vector<std::string>* writeLog = nullptr;
// Id 1 marks the status label and id 2 the bar, matching the subclassing in openWindow. The bar's
// logged number is the position the window asked for, so a 250% read appears as "bar 100". Passing
// on to DefSubclassProc lets the controls still update. Nothing is logged once writeLog is null.
LRESULT CALLBACK recordWrites(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (writeLog && m == WM_SETTEXT && id == 1)
    writeLog->push_back("text " + fromWide(reinterpret_cast<const wchar_t*>(lp)));
  if (writeLog && m == PBM_SETPOS && id == 2) writeLog->push_back("bar " + std::to_string(static_cast<int>(wp)));
  return DefSubclassProc(w, m, wp, lp);
}

class InstallWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createGlobals();
    initLockModule();
    writeLog = &writes;
  }
  // Order matters: windows are destroyed and waited for first, then logging stops, then workers
  // must drain before globals go, since a finishing worker may still touch them.
  void TearDown() override {
    for (WindowRef w : {window, mainWindow})
      if (w.exists()) {
        w.destroy();
        pumpUntil([&] { return !w.exists(); });
      }
    writeLog = nullptr;
    pumpUntil([] { return runningWorkerCount() == 0; });
    destroyGlobals();
  }
  void openWindow() {
    // Modeless, so the test's own message pump serves the window while a worker runs the install.
    loadWindow(InstallProgressWindow, LoadMode::Modeless, &window);
    SetWindowSubclass(window[InstallControl::标签EX2].handle(), recordWrites, 1, 0);
    SetWindowSubclass(window[InstallControl::进度条EX1].handle(), recordWrites, 2, 0);
  }
  // Runs the install on another thread while this one serves the window and
  // runs whileRunning.
  bool run(const std::string& line, std::string* errorText = nullptr,
           const std::function<void()>& whileRunning = {}) {
    // done is polled by the pumping thread; ok and errorText are written by the worker and read
    // only after join.
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread t([&] {
      ok = runInstallWithProgress(window, line, nullptr, nullptr, errorText);
      done = true;
    });
    if (whileRunning) whileRunning();
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    t.join();
    return ok;
  }
  // The fake's path is quoted so a path with blanks stays one argument.
  std::string adbLine(const std::string& args) { return "\"" + FakeAdb::programPath() + "\" " + args; }

  WindowRef window;
  std::vector<std::string> writes;
};

TEST_F(InstallWindowTest, WindowShowsItsDesign) {
  openWindow();
  EXPECT_EQ(window.place(), (ControlPlace{50, 50, 380, 250}));
  EXPECT_EQ(window.caption(), "Apk 安装器");
  struct {
    InstallControl id;
    ControlPlace place;
  } rows[] = {{InstallControl::标签EX1, {0, 134, 384, 40}},
              {InstallControl::标签EX2, {94, 208, 200, 21}},
              {InstallControl::进度条EX1, {8, 232, 364, 10}}};
  for (auto& r : rows) EXPECT_EQ(window[r.id].place(), r.place) << window[r.id].name();
  EXPECT_EQ(window[InstallControl::标签EX2].text(), "等待安装 ...");
  EXPECT_EQ(window[InstallControl::进度条EX1].position(), 0);
}

TEST_F(InstallWindowTest, ReadsMoveTheBarAndTheStatusAndTheOutputDecides) {
  // Each read of adb's output with the writes it makes. adb prints a read's
  // bytes only once the writes of the read before have come, so every read
  // arrives alone; a read before the last must therefore make some.
  struct Read {
    std::string bytes;
    std::vector<std::string> writes;
  };
  struct Case {
    const char* name;
    std::vector<Read> reads;
    std::uint32_t exit;
    std::string finalStatus;
    bool result;
  } cases[] = {
      {"three reads",
       {{"[  1%]", {"bar 1", "text 已下载：1%"}},
        {"[ 50%]", {"bar 50", "text 已下载：50%"}},
        {"[100%]", {"bar 100", "text 已下载：100%", "text 正在安装 ..."}},
        {"Success\r\n", {}}},
       0,
       "text 安装完成",
       true},
      {"letters after digits", {{"[ 45abc%]", {"bar 45", "text 已下载：45abc%"}}}, 0, "text 安装失败", true},
      {"no closing mark", {{"[ 45", {}}}, 0, "text 安装失败", true},
      {"nothing between", {{"[%]", {}}}, 0, "text 安装失败", true},
      {"above 100", {{"[250%]", {"bar 100", "text 已下载：250%"}}}, 0, "text 安装失败", true},
      {"Success across reads, with an error code",
       {{"[ 50%]\r\nSucc", {"bar 50", "text 已下载：50%"}}, {"ess\r\n", {}}},
       1,
       "text 安装完成",
       false},
      {"refused", {{"Failure [INSTALL_FAILED_INVALID_APK]\r\n", {}}}, 0, "text 安装失败", true},
  };
  openWindow();
  int bar = 0;  // where the last "bar" write left the bar
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAdb fake;
    Reply reply;
    std::vector<std::string> gates;
    std::string output;
    // The first read is sent at once; each later read waits until its gate file exists. output
    // collects every read's bytes, which is what the error text must equal when the install
    // reports failure.
    for (size_t i = 0; i < c.reads.size(); ++i) {
      if (i == 0) {
        reply.chunk(0, c.reads[i].bytes);
      } else {
        gates.push_back(fake.file("read" + std::to_string(i + 1)));
        reply.chunkAfterGate(gates.back(), c.reads[i].bytes);
      }
      output += c.reads[i].bytes;
    }
    fake.on(Match::exact("-s SER install -r C:\\apks\\demo.apk"), reply.exit(c.exit));
    writes.clear();
    std::vector<std::string> want;
    std::string error;
    // Every read but the last has a gate: wait for that read's writes, then open the next read's
    // gate. For "three reads" with four reads, three gates are opened after the writes of reads
    // one to three have arrived. The last read's writes and the final status are checked after run
    // returns.
    bool ok = run(adbLine("-s SER install -r C:\\apks\\demo.apk"), &error, [&] {
      for (size_t i = 0; i < gates.size(); ++i) {
        EXPECT_FALSE(c.reads[i].writes.empty()) << "read " << i + 1 << " cannot be seen to arrive";
        want.insert(want.end(), c.reads[i].writes.begin(), c.reads[i].writes.end());
        EXPECT_TRUE(pumpUntil([&] { return writes.size() >= want.size(); }));
        writeFileBytes(gates[i], "");  // opened also after a failed wait, so that adb ends
      }
    });
    want.insert(want.end(), c.reads.back().writes.begin(), c.reads.back().writes.end());
    want.push_back(c.finalStatus);
    EXPECT_EQ(writes, want);
    // Together the cases show the status follows the output and the result the exit code:
    // "Success" split across two reads still gives 安装完成 while exit 1 makes the result false, and a
    // refusal with exit 0 shows 安装失败 yet returns true.
    EXPECT_EQ(ok, c.result);
    if (!c.result) {
      EXPECT_EQ(error, output);
    }
    // The window is reused across cases, so a case without a bar write leaves the previous
    // position: "no closing mark" keeps the 45 left by "letters after digits".
    for (const std::string& w : want)
      if (w.starts_with("bar ")) bar = std::stoi(w.substr(4));
    EXPECT_EQ(window[InstallControl::进度条EX1].position(), bar);  // 250 shows as full
  }
}

TEST_F(InstallWindowTest, AdbThatCannotStartLeavesTheWindowWaiting) {
  openWindow();
  // The adb path is in a folder that is not there, so the process cannot start and the window must
  // stay in its opening state.
  EXPECT_FALSE(run("\".\\no such folder\\adb.exe\" -s SER install -r C:\\apks\\demo.apk"));
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(window[InstallControl::标签EX2].text(), "等待安装 ...");
  EXPECT_EQ(window[InstallControl::进度条EX1].position(), 0);
}

TEST_F(InstallWindowTest, WritesAfterTheWindowClosedAreDropped) {
  FakeAdb fake;
  fake.on(Match::prefix("-s SER install"), Reply().chunk(0, "[ 10%]").hang());
  openWindow();
  // A copy of the first window's handle, kept to run against after the fixture's window is
  // replaced.
  const WindowRef closed = window;
  std::atomic<bool> done{false};
  std::thread t([&] {
    runInstallWithProgress(closed, adbLine("-s SER install -r C:\\apks\\demo.apk"));
    done = true;
  });
  // Two writes, one for the bar and one for the label, show the first "[ 10%]" read reached the
  // window before it is closed.
  EXPECT_TRUE(pumpUntil([&] { return writes.size() >= 2; }));
  destroyAndWait(closed);
  // Another install's window is open when the closed one's adb ends: the
  // final status of the closed one must reach neither.
  openWindow();
  writes.clear();
  // Ending the hanging adb lets the worker finish against the closed window while the new one is
  // open.
  fake.killRunning();
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  t.join();
  EXPECT_EQ(writes, std::vector<std::string>{});
  EXPECT_EQ(window[InstallControl::标签EX2].text(), "等待安装 ...");
  EXPECT_EQ(window[InstallControl::进度条EX1].position(), 0);
  EXPECT_EQ(closed[InstallControl::标签EX2].text(), "");  // a gone window reads as empty
}

// The main window and one online device, with .\adbTool\adb.exe the fake.
class InstallFlowTest : public InstallWindowTest {
 protected:
  // The fake is copied into adbTool and the working directory changed, so the relative
  // .\adbTool\adb.exe the app runs is the fake. Index 1 picks the appended online device; the test
  // without a valid device shows 0 picks none.
  void SetUp() override {
    InstallWindowTest::SetUp();
    GetCurrentDirectoryA(MAX_PATH, previousDir);
    FakeAdb::copyProgramInto(dir.file("adbTool"));
    CreateDirectoryA(dir.file("Zhang San").c_str(), nullptr);
    writeFileBytes(dir.file("Zhang San\\demo.apk"), "apk");
    SetCurrentDirectoryA(dir.path().c_str());
    ASSERT_TRUE(loadMainWindowWithoutPoller());
    DeviceRecord device;
    device.online = 1;
    device.serial = "SER";
    devices->append(device);
    currentDeviceIndex = 1;
  }
  void TearDown() override {
    // Install windows are closed before the base teardown, which otherwise waits only for the
    // fixture's own windows.
    closeInstallWindows();
    InstallWindowTest::TearDown();
    currentDeviceIndex = 0;
    SetCurrentDirectoryA(previousDir);
  }

  TempDir dir{"install"};
  char previousDir[MAX_PATH] = {};
};

// Carries the filters into the enumeration callback through its LPARAM, and the match back out.
struct Found {
  HWND window = nullptr;
  const char* cls;
  std::wstring caption;
};

// Returns the first visible top-level window of this process whose class equals cls, with null
// meaning any, and whose caption equals caption, with null meaning any; returning FALSE ends the
// enumeration at the first match.
HWND findOwnTopLevel(const char* cls, const wchar_t* caption) {
  Found f{nullptr, cls, caption ? caption : L""};
  EnumWindows(
      [](HWND w, LPARAM lp) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Found*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char c[64] = {};
        GetClassNameA(w, c, sizeof c);
        wchar_t t[128] = {};
        GetWindowTextW(w, t, 128);
        if (pid == GetCurrentProcessId() && IsWindowVisible(w) && (!f->cls || std::string(c) == f->cls) &&
            (f->caption.empty() || f->caption == t)) {
          f->window = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.window;
}

// EnumChildWindows also visits descendants, so texts of nested controls are included.
std::vector<std::string> childTexts(HWND w) {
  std::vector<std::string> texts;
  EnumChildWindows(
      w,
      [](HWND c, LPARAM lp) WINAPI -> BOOL {
        wchar_t t[256] = {};
        GetWindowTextW(c, t, 256);
        reinterpret_cast<std::vector<std::string>*>(lp)->push_back(fromWide(t));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool holds(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST_F(InstallFlowTest, ChosenPathWithABlankInstallsAsOneArgumentAndShowsTheFileName) {
  FakeAdb fake;
  fake.on(Match::prefix("-s SER install -r "), Reply().chunk(0, "[100%]").chunk(200, "Success\r\n"));
  onInstallClicked();
  HWND dialog = nullptr;
  // "#32770" is the system's dialog class, so this finds the file dialog the install action opens.
  ASSERT_TRUE(pumpUntil([&] { return (dialog = findOwnTopLevel("#32770", nullptr)) != nullptr; }));
  // Device polling stays paused while the dialog is open and resumes once it closes.
  EXPECT_EQ(pollPaused, 1);
  wchar_t title[256] = {};
  GetWindowTextW(dialog, title, 256);
  EXPECT_EQ(fromWide(title), "Kestrelpad开发助手  [apk 安装]");
  std::string path = dir.file("Zhang San\\demo.apk");
  // A modal dialog shows only after its initialisation, which makes and fills
  // the name box, and once its loop is idle: the box can take the name now.
  HWND name = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (name = GetDlgItem(dialog, cmb13)) || (name = GetDlgItem(dialog, edt1)); }));
  SetWindowTextW(name, toWide(path).c_str());
  // Posted rather than sent, so the dialog's own loop handles the click.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));

  HWND install = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (install = findOwnTopLevel(nullptr, L"Apk 安装器")) != nullptr; }));
  EXPECT_EQ(pollPaused, 0);
  // The chosen path holds a blank, so the stored command line quotes it.
  EXPECT_EQ(*installCommandLine, ".\\adbTool\\adb.exe -s SER install -r \"" + path + "\"");
  EXPECT_TRUE(pumpUntil([&] { return holds(childTexts(install), "安装完成"); }));
  EXPECT_TRUE(holds(childTexts(install), "demo.apk"));
  // Exactly one run with the quoted path, and none the fake had no script for.
  EXPECT_EQ(fake.runCount(Match::exact("-s SER install -r \"" + path + "\"")), 1);
  EXPECT_TRUE(fake.unscriptedRuns().empty());

  PostMessageW(install, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
}

TEST_F(InstallFlowTest, CancelledDialogOpensNoWindowAndResumesPolling) {
  FakeAdb fake;
  onInstallClicked();
  HWND dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (dialog = findOwnTopLevel("#32770", nullptr)) != nullptr; }));
  EXPECT_EQ(pollPaused, 1);
  // Cancelling must resume polling, open no install window and run adb not at all.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
  EXPECT_EQ(pollPaused, 0);
  EXPECT_EQ(findOwnTopLevel(nullptr, L"Apk 安装器"), nullptr);
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(InstallFlowTest, WithoutAValidDeviceNoDialogOpens) {
  // Index 0 selects no device, and index 2 selects an appended device that is not online; neither
  // may open the dialog or pause polling.
  for (int index : {0, 2}) {
    DeviceRecord offline;
    offline.serial = "OFF";
    if (index == 2) devices->append(offline);
    currentDeviceIndex = index;
    onInstallClicked();
    EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
    EXPECT_EQ(findOwnTopLevel("#32770", nullptr), nullptr);
    EXPECT_EQ(pollPaused, 0);
  }
}

// Milliseconds on the system's tick count, which moves in steps of up to
// 16 ms; a timed wait may end a step early. Spans are compared with this slack.
ULONGLONG now() { return GetTickCount64(); }
constexpr ULONGLONG kTickSlackMs = 50;

// The span runs from before the window is made to the fake's first run, so it can only be longer
// than the window's own wait.
TEST_F(InstallFlowTest, TheInstallRunsNoSoonerThanTwoSecondsAfterItsWindowOpens) {
  FakeAdb fake;
  fake.on(Match::prefix("-s SER install -r "), Reply().out("Success\r\n"));
  DeviceRecord device;
  device.online = 1;
  device.serial = "SER";
  ULONGLONG beforeTheWindow = now();
  // Run on its own thread so this one can pump the window's messages; it is joined only after the
  // windows are closed and the workers have ended.
  std::thread a([&] { startApkInstall(device, "C:\\apks\\demo.apk"); });
  EXPECT_TRUE(pumpUntil([&] { return fake.ran(Match::prefix("-s SER install -r ")); }));
  ULONGLONG afterTheRun = now();
  EXPECT_GE(afterTheRun - beforeTheWindow, kInstallStartDelayMs - kTickSlackMs);
  closeInstallWindows();
  EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
  a.join();
}

TEST_F(InstallFlowTest, ClosingTheWindowDuringItsWaitCancelsTheInstall) {
  FakeAdb fake;
  fake.on(Match::prefix("-s SER install -r "), Reply().out("Success\r\n"));
  DeviceRecord device;
  device.online = 1;
  device.serial = "SER";
  // A close that comes after the wait proves nothing, so a slow close is tried again.
  bool closedInTime = false;
  // Up to three tries; the check that nothing ran is made only for a try whose close came before
  // the wait could have ended.
  for (int attempt = 1; attempt <= 3 && !closedInTime; ++attempt) {
    SCOPED_TRACE(attempt);
    int runsBefore = static_cast<int>(fake.runs().size());
    ULONGLONG beforeTheWindow = now();
    std::thread a([&] { startApkInstall(device, "C:\\apks\\demo.apk"); });
    HWND install = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (install = findOwnTopLevel(nullptr, L"Apk 安装器")) != nullptr; }));
    PostMessageW(install, WM_CLOSE, 0, 0);  // what the window's close button does
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(install); }));
    // Gone before the wait of a window made after beforeTheWindow could end.
    closedInTime = now() - beforeTheWindow < kInstallStartDelayMs - kTickSlackMs;
    // Also closes the window when it was never found, so the worker can end.
    closeInstallWindows();  // in case it could not be closed above
    // Whether the install ran is known only once its worker has ended.
    EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
    a.join();
    // The run count is trusted only now, once the worker has ended.
    if (closedInTime) {
      EXPECT_EQ(static_cast<int>(fake.runs().size()), runsBefore);
    }
  }
  if (!closedInTime) GTEST_SKIP() << "no window could be closed within its wait";
}

// The second install starts while the first window still waits. Each serial's command runs once,
// yet the global ends holding the second's line, so the first window does not take the global's
// later value.
TEST_F(InstallFlowTest, EachWindowRunsItsOwnCommandLine) {
  FakeAdb fake;
  fake.on(Match::prefix("-s "), Reply().out("Success\r\n"));
  DeviceRecord first, second;
  first.online = second.online = 1;
  first.serial = "ONE";
  second.serial = "TWO";
  std::thread a([&] { startApkInstall(first, "C:\\apks\\one.apk"); });
  ASSERT_TRUE(pumpUntil([&] { return findOwnTopLevel(nullptr, L"Apk 安装器") != nullptr; }));
  // The second choice replaces the shared text while the first waits to run.
  std::thread b([&] { startApkInstall(second, "C:\\apks\\two.apk"); });
  EXPECT_TRUE(pumpUntil([&] { return fake.runs().size() >= 2; }));
  EXPECT_EQ(fake.runCount("-s ONE install -r C:\\apks\\one.apk"), 1);
  EXPECT_EQ(fake.runCount("-s TWO install -r C:\\apks\\two.apk"), 1);
  EXPECT_EQ(*installCommandLine, ".\\adbTool\\adb.exe -s TWO install -r C:\\apks\\two.apk");
  closeInstallWindows();
  EXPECT_TRUE(pumpUntil([] { return runningWorkerCount() == 0; }));
  a.join();
  b.join();
}

}  // namespace
