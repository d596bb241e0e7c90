// The program's start-up as a whole: a copy of the real program runs in a
// folder of its own, with the scripted fake netstat beside it and the fake
// adb in adbTool, and the test watches its windows and message boxes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/port_check.h"
#include "platform/handle_owner.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/message_boxes.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/screenshot.h"
#include "tests/support/wait.h"

namespace {

constexpr const char* kMainCaption = "Kestrelpad开发助手";
const DWORD kWindowWaitMs = kEventWaitMs;

class ProgramCopy {
 public:
  // subfolder: made inside the private folder, so that the program's path
  // holds these characters too.
  explicit ProgramCopy(bool withAdb, const std::wstring& subfolder = L"") : dir_("kestrelpad") {
    folder_ = toWide(dir_.path());
    if (!subfolder.empty()) {
      folder_ += L"\\" + subfolder;
      EXPECT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr)) << GetLastError();
    }
    std::string bin = programDirectory();
    copy(bin + "\\kestrelpad.exe", L"kestrelpad.exe");
    copy(FakeAdb::netstatPath(), L"netstat.exe");
    CreateDirectoryW(file(L"Image").c_str(), nullptr);
    copy(bin + "\\Image\\connect_succeed_kj.png", L"Image\\connect_succeed_kj.png");
    copy(bin + "\\Image\\connect_succeed_g.png", L"Image\\connect_succeed_g.png");
    if (withAdb) {
      CreateDirectoryW(file(L"adbTool").c_str(), nullptr);
      copy(FakeAdb::programPath(), L"adbTool\\adb.exe");
    }
  }
  // Started from the test's own current directory: the program must find
  // its files from its own folder.
  std::wstring commandLine() const { return L"\"" + file(L"kestrelpad.exe") + L"\""; }
  std::wstring file(const std::wstring& name) const { return folder_ + L"\\" + name; }

 private:
  void copy(const std::string& from, const std::wstring& to) {
    ASSERT_TRUE(CopyFileW(toWide(from).c_str(), file(to).c_str(), FALSE)) << from;
  }
  TempDir dir_;
  std::wstring folder_;
};

// The main window, or nullptr as soon as a message box shows instead (or when
// neither shows within timeoutMs).
HWND waitForMainWindowUnlessABoxShows(DWORD pid, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND main = waitForTopLevelWindow(pid, kMainCaption, 0)) return main;
    if (HWND box = findMessageBox(pid)) {
      ADD_FAILURE() << "message box: " << messageBoxText(box);
      return nullptr;
    }
    if (GetTickCount() - start >= timeoutMs) return nullptr;
    Sleep(50);
  }
}

// True when the process of that id has ended (or ends within timeoutMs).
bool processEnds(DWORD pid, DWORD timeoutMs) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;
  bool ended = WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

std::string netstatWith(const std::string& lines) {
  return "\r\n活动连接\r\n\r\n  协议  本地地址          外部地址        状态           PID\r\n"
         "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       4\r\n" +
         lines + "  UDP    0.0.0.0:5037           *:*                                    812\r\n";
}

void closeMainWindowAndExpectTheEnd(child_process::Child& program, HWND main) {
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.wait(kWindowWaitMs), 0u);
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
  EXPECT_EQ(holder.wait(kWindowWaitMs), 0u);  // ended by the program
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
  EXPECT_EQ(program.wait(kWindowWaitMs), 0u);
  EXPECT_TRUE(fake.neverRan(Match::exact("start-server")));
}

// netstat names the program's own process as the holder: the program does
// not end itself but passes itself over and opens as with no holder.
TEST(Startup, TheProgramNamedAsThePortHolderGoesOnWithoutEndingItself) {
  FakeAdb fake;
  // The listing is written once the program's id is known; netstat waits for it.
  const std::string listing = fake.file("netstat.txt"), gate = fake.file("netstat.gate");
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().gate(gate).outFile(listing));
  fake.on(Match::exact("start-server").forProgram("adb"), Reply().out("* daemon started successfully\r\n"));
  fake.on(Match::exact("devices").forProgram("adb"), Reply().out("List of devices attached\r\n\r\n"));
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  ASSERT_TRUE(program.started());
  writeFileBytes(listing, netstatWith("  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       " +
                                      text::fromInt(static_cast<int>(program.pid())) + "\r\n"));
  writeFileBytes(gate, "");
  HWND main = waitForMainWindowUnlessABoxShows(program.pid(), kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(program.wait(0), STILL_ACTIVE);
  EXPECT_EQ(fake.runCount(Match::exact("-ano").forProgram("netstat")), 1);
  EXPECT_EQ(fake.runCount(Match::exact("start-server").forProgram("adb")), 1);
  closeMainWindowAndExpectTheEnd(program, main);
}

// "MZ", e_lfanew at 0x3C pointing right after the DOS header, and "PE\0\0" there.
std::string mzHeaderAndSignature() {
  std::string file(0x40, '\0');
  file[0] = 'M', file[1] = 'Z', file[0x3C] = 0x40;
  return file + std::string("PE\0\0", 4);
}

// The program with the machine of its file header changed to ARM64: whole,
// and refused by the system.
std::string forAnotherProcessor(std::string program) {
  std::size_t peOffset = 0;
  for (int i = 3; i >= 0; --i) peOffset = peOffset << 8 | static_cast<unsigned char>(program[0x3C + i]);
  const std::size_t machineAt = peOffset + 4;
  program[machineAt] = static_cast<char>(0x64);
  program[machineAt + 1] = static_cast<char>(0xAA);
  return program;
}

// Whatever stands at adbTool\adb.exe but a Windows program that the system
// starts counts as missing adb: otherwise every adb command would fail
// without a word.
TEST(Startup, MissingAdbShowsTheErrorBoxThenTheMainWindow) {
  const struct {
    const char* what;
    void (*put)(const std::wstring& path);  // nullptr: adbTool is missing
  } cases[] = {
      {"no adbTool folder", nullptr},
      {"a folder", [](const std::wstring& path) { CreateDirectoryW(path.c_str(), nullptr); }},
      {"a text file", [](const std::wstring& path) { writeFileBytes(fromWide(path), "adb start-server\r\n"); }},
      {"an empty file", [](const std::wstring& path) { writeFileBytes(fromWide(path), ""); }},
      {"a text that begins as a program does",
       [](const std::wstring& path) { writeFileBytes(fromWide(path), "MZ adb start-server\r\n"); }},
      // Fault guarded: these passed for adb, which then never ran, and nothing was said.
      {"only a DOS header and the signature it points to",
       [](const std::wstring& path) { writeFileBytes(fromWide(path), mzHeaderAndSignature()); }},
      {"the first half of adb",
       [](const std::wstring& path) {
         std::string program = readFileBytes(FakeAdb::programPath());
         writeFileBytes(fromWide(path), program.substr(0, program.size() / 2));
       }},
      {"adb built for another processor",
       [](const std::wstring& path) { writeFileBytes(fromWide(path), forAnotherProcessor(readFileBytes(FakeAdb::programPath()))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeAdb fake;
    fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
    ProgramCopy copy(false);
    if (c.put) {
      CreateDirectoryW(copy.file(L"adbTool").c_str(), nullptr);
      c.put(copy.file(L"adbTool\\adb.exe"));
    }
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
}

TEST(Shutdown, ClosingWhileThePreviewAndTheBatteryMonitorRunEndsCleanly) {
  FakeAdb fake;
  fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
  fake.on(Match::exact("start-server"), Reply());
  // After their first runs the poller's listing, the preview's capture and
  // the battery query never end by themselves: at the close each worker has
  // its adb child under way (the battery monitor once its 10 seconds are up).
  const Match listing = Match::exact("devices");
  const Match capture = Match::exact("-s SER1 shell screencap -p");
  const Match battery = Match::exact("-s SER1 shell dumpsys battery");
  fake.on(listing).reply(Reply().out("List of devices attached\r\nSER1\tdevice\r\n\r\n")).reply(Reply().hang());
  fake.on(Match::exact("-s SER1 shell getprop ro.product.model"), Reply().out("KP-7\r\n"));
  fake.on(battery).reply(Reply().out("  status: 2\r\n  level: 57\r\n")).reply(Reply().hang());
  const Reply shot = Reply().delay(100).outFile(programDirectory() + "\\Image\\connect_succeed_kj.png");
  fake.on(capture).reply(shot).reply(shot).reply(Reply().hang());
  fake.on(Match::regex("."), Reply());
  auto hangs = [&](const FakeRun& run) {
    return (listing.matches(run) && run.runNumber >= 2) || (battery.matches(run) && run.runNumber >= 2) ||
           (capture.matches(run) && run.runNumber >= 3);
  };
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  HWND main = waitForTopLevelWindow(program.pid(), kMainCaption, kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(fake.waitForRun(capture, kWindowWaitMs, 3));
  ASSERT_TRUE(fake.waitForRun(listing, kWindowWaitMs, 2));
  ASSERT_TRUE(fake.waitForRun(battery, kWindowWaitMs));

  // The children under way, held open so that how each ended can be read
  // after the program's end: a worker ends its child with exit code 1, while
  // the exit's end of every adb.exe would end one left behind with 0.
  struct HeldRun {
    DWORD pid;
    std::string args;
    OwnedHandle process;
  };
  std::vector<HeldRun> children;
  for (const FakeRun& run : fake.runs()) {
    if (!hangs(run)) continue;
    OwnedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, run.pid));
    ASSERT_TRUE(process) << run.args;
    ASSERT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << run.args;
    children.push_back({run.pid, run.args, std::move(process)});
  }
  ASSERT_GE(children.size(), 2u);  // the listing and the capture at least

  closeMainWindowAndExpectTheEnd(program, main);
  EXPECT_EQ(waitForMessageBox(program.pid(), 0), nullptr);
  for (const HeldRun& child : children) {
    ASSERT_EQ(WaitForSingleObject(child.process.get(), kWindowWaitMs), static_cast<DWORD>(WAIT_OBJECT_0)) << child.args;
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.process.get(), &code));
    EXPECT_EQ(code, 1u) << child.args << ": not ended by the worker that ran it";
  }
  EXPECT_EQ(fake.killRunning(), 0);  // the program left no adb child behind
}

TEST(Startup, OpensFromAFolderWhoseNameCodePage936Lacks) {
  struct Case {
    const wchar_t* folder;
    bool outside936;
  };
  const Case cases[] = {
      {L"Fran\u00e7ois", true},
      {L"\u30e6\u30fc\u30b6\u30fc \u3094\u30f7", true},  // kana beyond code page 936, and a blank
      {L"\U0001F600 emoji", true},
      {L"\u6211\u7684 \u52a9\u624b \u6587\u4ef6\u5939", false},  // blanks and Chinese characters
  };
  for (const Case& c : cases) {
    const std::string what = fromWide(c.folder, CP_UTF8);
    // Otherwise the case would not test what it claims.
    ASSERT_EQ(!fitsCodePage(c.folder), c.outside936) << what;
    FakeAdb fake;
    fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(netstatWith("")));
    fake.on(Match::exact("start-server").forProgram("adb"), Reply().out("* daemon started successfully\r\n"));
    fake.on(Match::exact("devices").forProgram("adb"), Reply().out("List of devices attached\r\n\r\n"));
    ProgramCopy copy(true, c.folder);
    child_process::Child program(copy.commandLine());
    ASSERT_TRUE(program.started()) << what;
    HWND main = waitForMainWindowUnlessABoxShows(program.pid(), kWindowWaitMs);
    ASSERT_NE(main, nullptr) << what;
    EXPECT_EQ(fake.runCount(Match::exact("start-server").forProgram("adb")), 1) << what;
    EXPECT_TRUE(fake.unscriptedRuns().empty()) << what;
    closeMainWindowAndExpectTheEnd(program, main);
  }
}

TEST(Startup, ANetstatThatNeverEndsIsEndedAndTheMainWindowOpens) {
  FakeAdb fake;
  // What it printed before it hung is not taken for a finished listing.
  fake.on(Match::exact("-ano").forProgram("netstat"),
          Reply()
              .out(netstatWith("  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       "
                               "2147483600\r\n"))
              .hang());
  fake.on(Match::exact("start-server").forProgram("adb"), Reply().out("* daemon started successfully\r\n"));
  ProgramCopy copy(true);
  child_process::Child program(copy.commandLine());
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(fake.waitForRun(Match::exact("-ano").forProgram("netstat"), kWindowWaitMs));
  HWND main = waitForMainWindowUnlessABoxShows(program.pid(), kNetstatBoundMs + kWindowWaitMs);
  ASSERT_NE(main, nullptr);
  for (const FakeRun& run : fake.runs()) {
    if (run.program != "netstat") continue;
    EXPECT_TRUE(processEnds(run.pid, kWindowWaitMs)) << "netstat " << run.pid;
  }
  EXPECT_EQ(fake.runCount(Match::exact("start-server").forProgram("adb")), 1);
  closeMainWindowAndExpectTheEnd(program, main);
}

}  // namespace
