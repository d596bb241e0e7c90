// The program's start-up as a whole: a copy of the real program runs in a
// folder of its own, with the scripted fake netstat beside it and the fake
// adb in adbTool, and the test watches its windows and message boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/text.h"
#include "platform/runtime.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/message_boxes.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/screenshot.h"

namespace {

constexpr const char* kMainCaption = "Kestrelpad开发助手";
constexpr DWORD kWindowWaitMs = 30000;

class ProgramCopy {
 public:
  explicit ProgramCopy(bool withAdb) : dir_("kestrelpad") {
    std::string bin = programDirectory();
    copy(bin + "\\kestrelpad.exe", "kestrelpad.exe");
    copy(FakeAdb::netstatPath(), "netstat.exe");
    CreateDirectoryA(dir_.file("Image").c_str(), nullptr);
    copy(bin + "\\Image\\connect_succeed_kj.png", "Image\\connect_succeed_kj.png");
    copy(bin + "\\Image\\connect_succeed_g.png", "Image\\connect_succeed_g.png");
    if (withAdb) {
      CreateDirectoryA(dir_.file("adbTool").c_str(), nullptr);
      copy(FakeAdb::programPath(), "adbTool\\adb.exe");
    }
  }
  // Started from the test's own current directory: the program must find
  // its files from its own folder.
  std::wstring commandLine() const { return L"\"" + toWide(dir_.file("kestrelpad.exe")) + L"\""; }

 private:
  void copy(const std::string& from, const char* to) {
    ASSERT_TRUE(CopyFileA(from.c_str(), dir_.file(to).c_str(), FALSE)) << from;
  }
  TempDir dir_;
};

std::string netstatWith(const std::string& lines) {
  return "\r\n活动连接\r\n\r\n  协议  本地地址          外部地址        状态           PID\r\n"
         "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       4\r\n" +
         lines + "  UDP    0.0.0.0:5037           *:*                                    812\r\n";
}

void closeMainWindowAndExpectTheEnd(child_process::Child& program, HWND main) {
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait(20000), 0u);
}

TEST(Startup, NoPortHolderOpensTheMainWindowWithoutAMessage) {
  FakeAdb fake;
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
  fake.on(Match::exact("start-server").forProgram("adb"), Reply().out("* daemon started successfully\r\n"));
  fake.on(Match::exact("devices").forProgram("adb"), Reply().out("List of devices attached\r\n\r\n"));
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  ASSERT_TRUE(program.started());
  HWND main = waitForTopLevelWindow(program.pid(), kMainCaption, kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(waitForMessageBox(program.pid(), 0), nullptr);
  EXPECT_EQ(fake.runCount(Match::exact("-ano").forProgram("netstat")), 1);
  EXPECT_EQ(fake.runCount(Match::exact("start-server").forProgram("adb")), 1);
  EXPECT_TRUE(fake.unscriptedRuns().empty());
  // For a person to look at: the main window as the program draws it.
  Sleep(1000);
  EXPECT_TRUE(screenshot::saveWindow(main, programDirectory() + "\\..\\main-window.png"));
  closeMainWindowAndExpectTheEnd(program, main);
}

TEST(Startup, AHolderThatIsTerminatedProducesNoMessage) {
  FakeAdb fake;
  fake.on(Match::exact("hold-port"), Reply().hang());
  child_process::Child holder(L"\"" + toWide(FakeAdb::programPath()) + L"\" hold-port");
  ASSERT_TRUE(holder.started());
  std::string line = "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       " +
                     text::fromInt(holder.pid()) + "\r\n";
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith(line)));
  fake.on(Match::exact("start-server").forProgram("adb"), Reply().out("* daemon started successfully\r\n"));
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  HWND main = waitForTopLevelWindow(program.pid(), kMainCaption, kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(holder.wait(5000), 0u);  // ended by the program
  EXPECT_EQ(waitForMessageBox(program.pid(), 0), nullptr);
  EXPECT_EQ(fake.runCount(Match::exact("start-server").forProgram("adb")), 1);
  closeMainWindowAndExpectTheEnd(program, main);
}

TEST(Startup, AHolderThatCannotBeTerminatedIsNamedAndTheProgramEnds) {
  // No process has this id, so it can be neither opened nor named.
  const int pid = 2147483600;
  FakeAdb fake;
  std::string line = "  TCP    127.0.0.1:5037         127.0.0.1:50123        ESTABLISHED     0\r\n"
                     "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       " +
                     text::fromInt(pid) + "\r\n";
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith(line)));
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  HWND box = waitForMessageBox(program.pid(), kWindowWaitMs);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxTitle(box), "Kestrelpad 助手");
  EXPECT_EQ(messageBoxText(box),
            "【 警告 】 Adb服务端口被占用导致冲突请手动关闭指定占用的程序！\r\n 占用端口进程名  ：\r\n"
            " 占用端口进程PID：2147483600");
  EXPECT_EQ(waitForTopLevelWindow(program.pid(), kMainCaption, 0), nullptr);
  pressOk(box);
  EXPECT_EQ(program.wait(20000), 0u);
  EXPECT_TRUE(fake.neverRan(Match::exact("start-server")));
}

TEST(Startup, MissingAdbShowsTheErrorBoxThenTheMainWindow) {
  FakeAdb fake;
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
  ProgramCopy copy(false);
  child_process::Child program(copy.commandLine());
  HWND box = waitForMessageBox(program.pid(), kWindowWaitMs);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxTitle(box), "adb 初始化");
  EXPECT_EQ(messageBoxText(box), "adb 路径不正确，初始化失败！");
  pressOk(box);
  HWND main = waitForTopLevelWindow(program.pid(), kMainCaption, kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(fake.neverRan(Match::exact("start-server")));
  closeMainWindowAndExpectTheEnd(program, main);
}

TEST(Shutdown, ClosingWhileThePreviewAndTheBatteryMonitorRunEndsCleanly) {
  FakeAdb fake;
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
  fake.on(Match::exact("start-server"), Reply());
  fake.on(Match::exact("devices"), Reply().out("List of devices attached\r\nSER1\tdevice\r\n\r\n"));
  fake.on(Match::exact("-s SER1 shell getprop ro.product.model"), Reply().out("KP-7\r\n"));
  fake.on(Match::exact("-s SER1 shell dumpsys battery"), Reply().out("  status: 2\r\n  level: 57\r\n"));
  // Screenshots that take a while, so that one is under way at the close.
  fake.on(Match::exact("-s SER1 shell screencap -p"),
          Reply().delay(400).outFile(programDirectory() + "\\Image\\connect_succeed_kj.png"));
  fake.on(Match::regex("."), Reply());
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  HWND main = waitForTopLevelWindow(program.pid(), kMainCaption, kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(fake.waitForRun(Match::exact("-s SER1 shell screencap -p"), kWindowWaitMs, 3));
  ASSERT_TRUE(fake.waitForRun(Match::exact("-s SER1 shell dumpsys battery"), kWindowWaitMs));
  closeMainWindowAndExpectTheEnd(program, main);
  EXPECT_EQ(waitForMessageBox(program.pid(), 0), nullptr);
  EXPECT_EQ(fake.killRunning(), 0);  // the program left no adb child behind
}

}  // namespace
