#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "app/console_tab.h"
#include "tests/app/tab_window.h"

namespace {

constexpr const char* kEmptyMessage = "Error: 请直接输入 命令参数，比如 ：shell getprop ro.build.version.release";

class ConsoleTab : public TabWindowTest {
 protected:
  ControlRef input() const { return mainWindow[MainControl::编辑框_命令]; }
  ControlRef output() const { return mainWindow[MainControl::编辑框_命令返回]; }

  // Types the command, presses 执行 and waits until the command has ended.
  std::string run(std::string_view command) {
    input().setText(command);
    output().setText("before");
    click(MainControl::按钮_执行, 2);
    EXPECT_TRUE(waitForWorker(consoleCommandWorker()));
    return output().text();
  }
};

TEST_F(ConsoleTab, InputBecomesTheArgumentTextOrTheEmptyCommandMessage) {
  struct {
    const char* input;
    const char* arguments;  // nullptr: nothing runs and the message shows
  } cases[] = {
      {"ADB shell ls", "shell ls"},
      {"adb ", nullptr},
      {"    ", nullptr},
      {"adb", "adb"},
      {"shell echo xadb y", "shell echo xy"},
      {"\t", "\t"},
      {"　shell getprop ro.product.model　", "shell getprop ro.product.model"},
      {"adb　", "adb"},  // only "adb" with an ASCII blank is a word to remove
  };
  for (auto c : cases) {
    if (c.arguments)
      fake.on(std::string("-s SER ") + c.arguments, Reply().out(std::string("ran ") + c.arguments + "\r\n"));
  }
  for (auto c : cases) {
    int before = static_cast<int>(fake.runs().size());
    std::string shown = run(c.input);
    if (c.arguments) {
      EXPECT_EQ(shown, std::string("ran ") + c.arguments + "\r\n") << c.input;
      EXPECT_EQ(static_cast<int>(fake.runs().size()), before + 1) << c.input;
    } else {
      EXPECT_EQ(shown, kEmptyMessage) << c.input;
      EXPECT_EQ(static_cast<int>(fake.runs().size()), before) << c.input;
    }
  }
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

TEST_F(ConsoleTab, WithoutAValidCurrentDeviceItSaysSoAndRunsNothing) {
  for (int index : {0, 2, 3}) {  // none, offline, no such entry
    currentDeviceIndex = index;
    EXPECT_EQ(run("shell ls"), "无连接设备可调试命令") << index;
  }
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(ConsoleTab, AdbExitingWithAnErrorShowsItsWholeOutput) {
  fake.on("-s SER shell ls /nope", Reply().out("ls: /nope: No such file or directory\r\n").exit(1));
  EXPECT_EQ(run("shell ls /nope"), "ls: /nope: No such file or directory\r\n");
}

TEST_F(ConsoleTab, AdbThatCannotStartEmptiesTheBox) {
  *adbClient = AdbClient();  // as when start-up found no adb program
  EXPECT_EQ(run("shell ls"), "");
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(ConsoleTab, AHangingCommandLeavesTheWindowAnsweringAndEndsOnTheNextClick) {
  Match logcat = Match::exact("-s SER logcat");
  fake.on(logcat, Reply().out("01-01 00:00:00.000 I first line\r\n").hang());
  input().setText("logcat");
  output().setText("before");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  ASSERT_TRUE(fake.waitForRun(logcat, kWaitMs));
  EXPECT_FALSE(command.finished());

  // Another thread's message reaches the window while the command runs.
  std::atomic<bool> answered{false}, done{false};
  HWND window = mainWindow.handle();
  std::thread asker([&] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result) != 0;
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  asker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(output().text(), "before");

  click(MainControl::按钮_执行, 2);  // ends the running command
  ASSERT_TRUE(waitForWorker(command));
  EXPECT_EQ(output().text(), "01-01 00:00:00.000 I first line\r\n");
  EXPECT_EQ(fake.killRunning(), 0);  // its adb is gone
  EXPECT_EQ(fake.runCount(logcat), 1);

  // The console takes the next command as usual.
  fake.on("-s SER shell echo ok", Reply().out("ok\r\n"));
  EXPECT_EQ(run("shell echo ok"), "ok\r\n");
}

TEST_F(ConsoleTab, ClosingTheWindowEndsARunningCommand) {
  Match top = Match::exact("-s SER shell top");
  fake.on(top, Reply().out("Tasks: 1 total\r\n").hang());
  input().setText("shell top");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  ASSERT_TRUE(fake.waitForRun(top, kWaitMs));
  mainWindow.destroy();
  EXPECT_TRUE(waitForWorker(command));
  EXPECT_EQ(fake.killRunning(), 0);
}

}  // namespace
