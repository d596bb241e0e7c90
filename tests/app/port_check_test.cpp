#include "app/port_check.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"

namespace {

// What netstat -ano prints on an English and on a Chinese Windows (the
// Chinese headings are code-page-936 bytes); lines end with CR LF.
const std::string kEnglishNetstat =
    "\r\n"
    "Active Connections\r\n"
    "\r\n"
    "  Proto  Local Address          Foreign Address        State           PID\r\n"
    "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       1012\r\n"
    "  TCP    0.0.0.0:445            0.0.0.0:0              LISTENING       4\r\n"
    "  TCP    127.0.0.1:5037         127.0.0.1:50412        TIME_WAIT       0\r\n"
    "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       6472\r\n"
    "  TCP    127.0.0.1:50412        127.0.0.1:5037         ESTABLISHED     7316\r\n"
    "  TCP    [::]:135               [::]:0                 LISTENING       1012\r\n"
    "  UDP    0.0.0.0:5353           *:*                                    2236\r\n";

const std::string kChineseNetstat =
    "\r\n"
    "活动连接\r\n"
    "\r\n"
    "  协议  本地地址          外部地址        状态           PID\r\n"
    "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       988\r\n"
    "  TCP    192.168.1.20:49730     52.1.2.3:443           ESTABLISHED     5120\r\n"
    "  TCP    0.0.0.0:5037           0.0.0.0:0              LISTENING       2944\r\n"
    "  TCP    [::]:445               [::]:0                 LISTENING       4\r\n"
    "  UDP    [::]:5037              *:*                                    3001\r\n";

TEST(PortCheck, ParsesTheHolderOfLocalPort5037) {
  struct Case {
    const char* what;
    std::string output;
    int pid;
  };
  const Case cases[] = {
      {"nothing printed", "", 0},
      {"no line with port 5037",
       "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       1012\r\n"
       "  TCP    127.0.0.1:5038         0.0.0.0:0              LISTENING       77\r\n",
       0},
      {"a closing connection with pid 0 is passed over",
       "  TCP    127.0.0.1:5037         127.0.0.1:51000        TIME_WAIT       0\r\n"
       "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       1234\r\n",
       1234},
      {"only pid 0", "  TCP    127.0.0.1:5037         127.0.0.1:51000        TIME_WAIT       0\r\n", 0},
      {"port 5037 as the foreign port",
       "  TCP    127.0.0.1:51000        127.0.0.1:5037         ESTABLISHED     4321\r\n", 0},
      {"a longer local port that begins with 5037",
       "  TCP    127.0.0.1:50371        0.0.0.0:0              LISTENING       555\r\n", 0},
      {"a longer port before the real holder",
       "  TCP    127.0.0.1:50371        0.0.0.0:0              LISTENING       555\r\n"
       "  TCP    0.0.0.0:5037           0.0.0.0:0              LISTENING       666\r\n",
       666},
      {"UDP on 5037", "  UDP    0.0.0.0:5037           *:*                                    808\r\n", 0},
      {"IPv6 on 5037",
       "  TCP    [::1]:5037             [::]:0                 LISTENING       909\r\n"
       "  TCP    [::]:5037              [::]:0                 LISTENING       910\r\n",
       0},
      {"the first of two holders",
       "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       300\r\n"
       "  TCP    127.0.0.1:5037         127.0.0.1:52000        ESTABLISHED     400\r\n",
       300},
      {"LF line ends", "TCP 127.0.0.1:5037 0.0.0.0:0 LISTENING 42\n", 42},
      {"English Windows", kEnglishNetstat, 6472},
      {"Chinese Windows", kChineseNetstat, 2944},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsePortHolderPid(c.output), c.pid) << c.what;
  }
  // A process id to pass over is passed over as 0 is.
  const std::string twoHolders =
      "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       300\r\n"
      "  TCP    127.0.0.1:5037         127.0.0.1:52000        ESTABLISHED     400\r\n";
  EXPECT_EQ(parsePortHolderPid(twoHolders, 300), 400);
  EXPECT_EQ(parsePortHolderPid(twoHolders, 400), 300);
  EXPECT_EQ(parsePortHolderPid(kEnglishNetstat, 6472), 0);
}

TEST(PortCheck, NamesARunningProcessByItsId) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string ownName(path);
  ownName = ownName.substr(ownName.find_last_of("\\/") + 1);

  std::string name = processNameByPid(static_cast<int>(GetCurrentProcessId()));
  EXPECT_EQ(text::toLowerAscii(name), text::toLowerAscii(ownName));
}

TEST(PortCheck, UnknownProcessHasNoName) {
  // Process ids are multiples of 4; this one is far above any that runs.
  EXPECT_EQ(processNameByPid(0x7FFFFFF0), "");
  EXPECT_EQ(processNameByPid(-1), "");
}

// "netstat -ano" names no folder, so the system's search finds it: first in
// the test program's folder (which holds no netstat.exe), then in the current
// directory, and only then in the system folder. The test makes a private
// folder with a copy of the fake netstat its current directory.
class FakeNetstatFolder {
 public:
  FakeNetstatFolder() : dir_("netstat") {
    char previous[MAX_PATH * 2] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    previous_ = previous;
    ok_ = CopyFileA(FakeAdb::netstatPath().c_str(), dir_.file("netstat.exe").c_str(), FALSE) &&
          SetCurrentDirectoryA(dir_.path().c_str());
  }
  ~FakeNetstatFolder() { SetCurrentDirectoryA(previous_.c_str()); }
  FakeNetstatFolder(const FakeNetstatFolder&) = delete;
  FakeNetstatFolder& operator=(const FakeNetstatFolder&) = delete;
  bool ok() const { return ok_; }

 private:
  TempDir dir_;
  std::string previous_;
  bool ok_ = false;
};

TEST(PortCheck, FindsThePortHolderThroughNetstat) {
  const int ownPid = static_cast<int>(GetCurrentProcessId());
  child_process::SuspendedCopy holder;
  ASSERT_TRUE(holder.started());
  const std::string holderName = processNameByPid(holder.pid());
  ASSERT_NE(holderName, "");
  const std::string holderLine = "  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       ";

  struct Case {
    const char* what;
    std::string output;
    std::uint32_t exitCode;
    bool found;
    int pid;
    std::string name;  // "untouched" when the name must keep the caller's value
  };
  const std::string withoutHolder = kEnglishNetstat.substr(0, kEnglishNetstat.find("  TCP    127.0.0.1:5037"));
  const Case cases[] = {
      {"a running holder", withoutHolder + holderLine + text::fromInt(holder.pid()) + "\r\n", 0, true, holder.pid(),
       holderName},
      {"a holder that is not in the process list", holderLine + "2147483632\r\n", 0, true, 2147483632, ""},
      {"no holder", withoutHolder, 0, false, 0, "untouched"},
      {"netstat fails", holderLine + text::fromInt(holder.pid()) + "\r\n", 1, false, 0, "untouched"},
      // Whatever netstat says, this program is no adb server to end.
      {"this program named as the holder", withoutHolder + holderLine + text::fromInt(ownPid) + "\r\n", 0, false, 0,
       "untouched"},
      {"this program, then another holder",
       holderLine + text::fromInt(ownPid) + "\r\n" + holderLine + text::fromInt(holder.pid()) + "\r\n", 0, true,
       holder.pid(), holderName},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    fake.on(Match::exact("-ano").forProgram("netstat"), Reply().out(c.output).exit(c.exitCode));
    FakeNetstatFolder folder;
    ASSERT_TRUE(folder.ok()) << c.what;

    int pid = -7;
    std::string name = "untouched";
    EXPECT_EQ(findPortHolder(5037, pid, name), c.found) << c.what;
    EXPECT_EQ(pid, c.pid) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    EXPECT_EQ(fake.runs().size(), 1u) << c.what;
    EXPECT_EQ(fake.runCount(Match::exact("-ano").forProgram("netstat")), 1) << c.what;
  }
}

TEST(PortCheck, ANetstatThatDoesNotEndInTimeIsEndedAndFindsNoHolder) {
  // The bound runs from before netstat starts, and a start can take longer
  // than any fixed bound on a loaded machine: a try whose netstat had not
  // printed by the time its bound passed shows nothing of a listing cut short,
  // and the next try doubles the bound.
  for (int boundMs = 3000;; boundMs *= 2) {
    SCOPED_TRACE(boundMs);
    FakeAdb fake;
    const std::string printed = fake.file("printed");
    // A holder line already printed does not count: the listing never finished.
    fake.on(Match::exact("-ano").forProgram("netstat"),
            Reply()
                .out("  TCP    127.0.0.1:5037         0.0.0.0:0              LISTENING       " +
                     text::fromInt(static_cast<int>(GetCurrentProcessId())) + "\r\n")
                .mark(printed)
                .hang());
    FakeNetstatFolder folder;
    ASSERT_TRUE(folder.ok());

    int pid = -7;
    std::string name = "untouched";
    EXPECT_FALSE(findPortHolder(5037, pid, name, boundMs));
    EXPECT_EQ(pid, 0);
    EXPECT_EQ(name, "untouched");

    std::vector<FakeRun> runs = fake.runs();
    ASSERT_LE(runs.size(), 1u);
    if (!fileExists(printed)) {
      ASSERT_LT(boundMs, kEventWaitMs) << "netstat never printed within the bound";
      continue;
    }
    ASSERT_EQ(runs.size(), 1u);
    // Ended by the port check, not left hanging for the fake's clean-up.
    HANDLE netstat = OpenProcess(SYNCHRONIZE, FALSE, runs[0].pid);
    if (netstat) {
      EXPECT_EQ(WaitForSingleObject(netstat, kEventWaitMs), WAIT_OBJECT_0);
      CloseHandle(netstat);
    }
    EXPECT_EQ(fake.killRunning(), 0);
    return;
  }
}

}  // namespace
