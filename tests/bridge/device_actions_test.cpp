/*
 * Checks each AdbClient device action against a FakeAdb scripted for the one exact argument line
 * the action should send. runCases builds a fresh fake and client per case, runs the action on a
 * DeviceRecord from device(), and checks the result, that the line ran once, and that nothing
 * unscripted ran. The cases sort the actions into those that judge only the exit code and those
 * that also read the output. They also show that an offline record stops every action before a
 * process starts, and what report runAndShow's output is built from.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

#include "bridge/adb_client.h"
#include "bridge/run_report.h"
#include "tests/support/fake_adb.h"

namespace {

// Online by default. The serial goes after -s, while ip and port are used only by tcpip and
// connect.
DeviceRecord device(int online = 1) {
  DeviceRecord d;
  d.online = online;
  d.serial = "SER";
  d.ip = "192.168.1.5";
  d.port = "5555";
  return d;
}

using Action = std::function<bool(AdbClient&, const DeviceRecord&)>;

// One action call, the exact argument text it must send, the fake's scripted output and exit code,
// and the result the action must return.
struct ActionCase {
  const char* name;
  Action call;
  std::string args;  // as the fake sees them
  std::string out;
  std::uint32_t exit;
  bool want;
};

void runCases(const std::vector<ActionCase>& cases, const DeviceRecord& record) {
  for (const ActionCase& c : cases) {
    // Names the failing case, since every case runs in the same loop.
    SCOPED_TRACE(c.name + std::string(": ") + c.args);
    FakeAdb fake;
    // Only the exact expected line is scripted, so a wrong line counts as unscripted and fails the
    // last check.
    fake.on(Match::exact(c.args)).reply(Reply().out(c.out).exit(c.exit));
    AdbClient adb;
    ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
    EXPECT_EQ(c.call(adb, record), c.want);
    // Checking for exactly one run catches an action that retries the line.
    EXPECT_EQ(fake.runCount(Match::exact(c.args)), 1);
    EXPECT_TRUE(fake.unscriptedRuns().empty());
  }
}

TEST(DeviceActions, EachActionSendsItsArgumentsAndJudgesTheExitCode) {
  // These actions judge only the exit code: uninstall counts as success at exit 0 even when the
  // output says 'Failure', and remount fails only on exit 1. Numbers go in as given, so tap's -5
  // reaches the line unchanged, and text with a blank is not quoted.
  const std::vector<ActionCase> cases = {
      {"tap", [](AdbClient& a, const DeviceRecord& d) { return a.tap(d, 100, -5); },
       "-s SER shell input tap 100 -5", "", 0, true},
      {"tap fails", [](AdbClient& a, const DeviceRecord& d) { return a.tap(d, 1, 2); },
       "-s SER shell input tap 1 2", "error: device offline\r\n", 1, false},
      {"swipe", [](AdbClient& a, const DeviceRecord& d) { return a.swipe(d, 1, 2, 3, 4, 500); },
       "-s SER shell input swipe 1 2 3 4 500", "", 0, true},
      {"key", [](AdbClient& a, const DeviceRecord& d) { return a.sendKeyEvent(d, 26); },
       "-s SER shell input keyevent 26", "", 0, true},
      {"text", [](AdbClient& a, const DeviceRecord& d) { return a.sendText(d, "hello world"); },
       "-s SER shell input text hello world", "", 0, true},
      {"reboot", [](AdbClient& a, const DeviceRecord& d) { return a.reboot(d); }, "-s SER reboot",
       "", 0, true},
      {"kill", [](AdbClient& a, const DeviceRecord& d) { return a.killProcess(d, "1234"); },
       "-s SER shell kill 1234", "", 0, true},
      {"remount", [](AdbClient& a, const DeviceRecord& d) { return a.remount(d); },
       "-s SER remount", "remount succeeded\r\n", 0, true},
      {"remount refused", [](AdbClient& a, const DeviceRecord& d) { return a.remount(d); },
       "-s SER remount", "remount failed\r\n", 1, false},
      {"recovery", [](AdbClient& a, const DeviceRecord& d) { return a.rebootRecovery(d); },
       "-s SER reboot recovery", "", 0, true},
      {"bootloader", [](AdbClient& a, const DeviceRecord& d) { return a.rebootBootloader(d); },
       "-s SER reboot bootloader", "", 0, true},
      {"power off", [](AdbClient& a, const DeviceRecord& d) { return a.powerOff(d); },
       "-s SER shell reboot -p", "", 0, true},
      {"uninstall", [](AdbClient& a, const DeviceRecord& d) { return a.uninstallPackage(d, "com.x"); },
       "-s SER uninstall com.x", "Failure\r\n", 0, true},
      {"clear", [](AdbClient& a, const DeviceRecord& d) { return a.clearPackageData(d, "com.x"); },
       "-s SER shell pm clear com.x", "Success\r\n", 0, true},
      {"force stop", [](AdbClient& a, const DeviceRecord& d) { return a.forceStopPackage(d, "com.x"); },
       "-s SER shell am force-stop com.x", "", 0, true},
  };
  runCases(cases, device());
}

TEST(DeviceActions, ActionsThatNeedAWordInTheOutput) {
  // Both lines run am start with the CALL or VIEW action, followed by the number or URI after -d.
  const std::string call = "-s SER shell am start -a android.intent.action.CALL -d tel:10086";
  const std::string view = "-s SER shell am start -a android.intent.action.VIEW -d http://a.cn/x";
  const std::string started = "Starting: Intent { act=android.intent.action.CALL }\r\n";
  auto install = [](std::string path) {
    return [path](AdbClient& a, const DeviceRecord& d) { return a.installApk(d, path); };
  };
  auto dial = [](AdbClient& a, const DeviceRecord& d) { return a.dialNumber(d, "10086"); };
  auto open = [](AdbClient& a, const DeviceRecord& d) { return a.openUri(d, "http://a.cn/x"); };
  // These need exit 0 and also a sign of success in the output: install wants 'Success' rather
  // than 'Failure', and dial and open want the start line. Exit 1 fails even with that output. An
  // apk path with a blank is quoted.
  const std::vector<ActionCase> cases = {
      {"install", install("C:\\apk\\a.apk"), "-s SER install -r C:\\apk\\a.apk",
       "Performing Streamed Install\r\nSuccess\r\n", 0, true},
      {"install refused", install("C:\\apk\\a.apk"), "-s SER install -r C:\\apk\\a.apk",
       "Failure [INSTALL_FAILED_OLDER_SDK]\r\n", 0, false},
      {"install exit 1", install("C:\\apk\\a.apk"), "-s SER install -r C:\\apk\\a.apk",
       "Success\r\n", 1, false},
      {"install path with blank", install("C:\\My Apps\\a b.apk"),
       "-s SER install -r \"C:\\My Apps\\a b.apk\"", "Success\r\n", 0, true},
      {"dial", dial, call, started, 0, true},
      {"dial without intent", dial, call, "Error: Activity not started\r\n", 0, false},
      {"dial exit 1", dial, call, started, 1, false},
      {"open", open, view, started, 0, true},
      {"open without intent", open, view, "", 0, false},
  };
  runCases(cases, device());
}

TEST(DeviceActions, TcpipAndConnectFailOnlyOnUnableOrSilence) {
  auto tcpip = [](AdbClient& a, const DeviceRecord& d) { return a.enableTcpip(d); };
  auto connect = [](AdbClient& a, const DeviceRecord& d) { return a.connectDevice(d); };
  // tcpip sends the record's port, and connect sends ip:port with no -s. Either one fails on empty
  // output or on output holding 'unable', while 'already connected' still counts as success;
  // connect also fails on exit 1.
  const std::vector<ActionCase> cases = {
      {"tcpip", tcpip, "-s SER tcpip 5555", "restarting in TCP mode port: 5555\r\n", 0, true},
      {"tcpip unable", tcpip, "-s SER tcpip 5555", "error: unable to restart\r\n", 0, false},
      {"tcpip silent", tcpip, "-s SER tcpip 5555", "", 0, false},
      {"connect", connect, "connect 192.168.1.5:5555", "connected to 192.168.1.5:5555\r\n", 0, true},
      {"connect again", connect, "connect 192.168.1.5:5555",
       "already connected to 192.168.1.5:5555\r\n", 0, true},
      {"connect unable", connect, "connect 192.168.1.5:5555",
       "unable to connect to 192.168.1.5:5555\r\n", 0, false},
      {"connect silent", connect, "connect 192.168.1.5:5555", "", 0, false},
      {"connect exit 1", connect, "connect 192.168.1.5:5555", "connected\r\n", 1, false},
  };
  runCases(cases, device());
  // Neither looks at the online flag.
  runCases({cases[0], cases[3]}, device(0));

  // An empty port is not checked: the line ends in a blank after tcpip and the action still
  // succeeds.
  DeviceRecord noPort = device();
  noPort.port = "";
  runCases({{"tcpip without port", tcpip, "-s SER tcpip ", "restarting\r\n", 0, true}}, noPort);
}

TEST(DeviceActions, AnOfflineDeviceRunsNothing) {
  // Every action, runAndShow included, is called with an offline record.
  const std::vector<Action> actions = {
      [](AdbClient& a, const DeviceRecord& d) { return a.tap(d, 1, 2); },
      [](AdbClient& a, const DeviceRecord& d) { return a.swipe(d, 1, 2, 3, 4, 5); },
      [](AdbClient& a, const DeviceRecord& d) { return a.sendKeyEvent(d, 3); },
      [](AdbClient& a, const DeviceRecord& d) { return a.sendText(d, "x"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.reboot(d); },
      [](AdbClient& a, const DeviceRecord& d) { return a.killProcess(d, "1"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.remount(d); },
      [](AdbClient& a, const DeviceRecord& d) { return a.rebootRecovery(d); },
      [](AdbClient& a, const DeviceRecord& d) { return a.rebootBootloader(d); },
      [](AdbClient& a, const DeviceRecord& d) { return a.powerOff(d); },
      [](AdbClient& a, const DeviceRecord& d) { return a.installApk(d, "a.apk"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.uninstallPackage(d, "p"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.clearPackageData(d, "p"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.forceStopPackage(d, "p"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.dialNumber(d, "1"); },
      [](AdbClient& a, const DeviceRecord& d) { return a.openUri(d, "u"); },
      [](AdbClient& a, const DeviceRecord& d) {
        // Its result is not used, so for runAndShow only the empty run list below shows that
        // nothing started.
        a.runAndShow(d, "shell ls");
        return false;
      },
  };
  FakeAdb fake;
  fake.on(Match::regex("."));  // would succeed, were it run
  AdbClient adb;
  ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
  // device(0) marks the record offline, and each action must return false.
  for (size_t i = 0; i < actions.size(); ++i) EXPECT_FALSE(actions[i](adb, device(0))) << i;
  // Not one process started, even though every line would have matched the script.
  EXPECT_TRUE(fake.runs().empty());
}

TEST(DeviceActions, RunAndShowReportsTheExitCodeAndTheOutput) {
  FakeAdb fake;
  fake.on(Match::exact("-s SER shell getprop ro.x")).reply(Reply().out("1.0\r\n"));
  fake.on(Match::exact("-s SER shell false")).reply(Reply().out("oops\r\n").exit(1));
  AdbClient adb;
  ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
  // Both lines run, even the one that exits 1. Only the run counts are checked here, not what was
  // shown.
  adb.runAndShow(device(), "shell getprop ro.x");
  adb.runAndShow(device(), "shell false");
  EXPECT_EQ(fake.runCount(Match::exact("-s SER shell getprop ro.x")), 1);
  EXPECT_EQ(fake.runCount(Match::exact("-s SER shell false")), 1);
  // What it shows: the exit code, and the output only of a clean exit.
  EXPECT_EQ(runReport(0, "1.0\r\n"), "局_返回值： 0\r\n局_返回str： \r\n1.0\r\n");
  EXPECT_EQ(runReport(1, ""), "局_返回值： 1\r\n局_返回str： \r\n");
  // The exit code is shown as a signed 32-bit number, so 0xC0000005 appears as -1073741819.
  EXPECT_EQ(runReport(0xC0000005, ""), "局_返回值： -1073741819\r\n局_返回str： \r\n");
}

}  // namespace
