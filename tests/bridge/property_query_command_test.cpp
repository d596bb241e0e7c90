/*
 * Runs each AdbClient property query against a scripted FakeAdb. It checks the exact command each
 * query logs, the value parsed from the reply, and what each query gives on failure. kQueries
 * wraps every query as a function returning text, so one table drives both the single-value cases
 * and the loop over failures. The queries that fill a struct are also checked across a sequence of
 * replies, to show that a failed call leaves the caller's struct or list as the last success left
 * it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/text.h"
#include "query_test_support.h"

namespace {

using namespace query_test;

using TextQuery = std::function<std::string(AdbClient&, const DeviceRecord&)>;

// args is compared exactly against the fake's log, so the doubled blanks in the ifconfig and
// cpuinfo entries must stay as written.
struct SingleQuery {
  const char* name;
  TextQuery run;
  std::string args;  // as the fake logs it, after " -s SER "
};

const SingleQuery kQueries[] = {
    {"getScreenSize", [](AdbClient& c, const DeviceRecord& d) { return c.getScreenSize(d); }, "shell wm size"},
    {"getScreenDensity", [](AdbClient& c, const DeviceRecord& d) { return c.getScreenDensity(d); },
     "shell wm density"},
    {"getAndroidId", [](AdbClient& c, const DeviceRecord& d) { return c.getAndroidId(d); },
     "shell settings get secure android_id"},
    {"getAndroidVersion", [](AdbClient& c, const DeviceRecord& d) { return c.getAndroidVersion(d); },
     "shell getprop ro.build.version.release"},
    {"getBuildProp", [](AdbClient& c, const DeviceRecord& d) { return c.getBuildProp(d); },
     "shell cat /system/build.prop"},
    {"getWlanMac", [](AdbClient& c, const DeviceRecord& d) { return c.getWlanMac(d); },
     "shell cat /sys/class/net/wlan0/address"},
    {"getBrand", [](AdbClient& c, const DeviceRecord& d) { return c.getBrand(d); }, "shell getprop ro.product.brand"},
    {"getIpAddress", [](AdbClient& c, const DeviceRecord& d) { return c.getIpAddress(d); },
     "shell  ifconfig | grep Mask"},
    {"getPackagePath", [](AdbClient& c, const DeviceRecord& d) { return c.getPackagePath(d, "com.example.notes"); },
     "shell pm path com.example.notes"},
    {"getBatteryInfo",
     [](AdbClient& c, const DeviceRecord& d) {
       // getBatteryInfo and getCpuInfo return the raw command output, which is what the table
       // compares; the filled struct is thrown away here.
       BatteryInfo info;
       return c.getBatteryInfo(d, info);
     },
     "shell dumpsys battery"},
    {"getCpuInfo",
     [](AdbClient& c, const DeviceRecord& d) {
       CpuInfo info;
       return c.getCpuInfo(d, info);
     },
     "shell cat  /proc/cpuinfo"},
    {"listProcesses",
     [](AdbClient& c, const DeviceRecord& d) {
       // listProcesses returns a row count, turned into text so it fits the table; on failure the
       // count is 0.
       Array1<ProcessRecord> processes;
       return text::fromInt(c.listProcesses(d, processes));
     },
     "shell ps"},
};

// An unknown name records a non-fatal failure and returns the first entry, so the remaining cases
// still run.
const SingleQuery& query(std::string_view name) {
  for (const SingleQuery& q : kQueries)
    if (q.name == name) return q;
  ADD_FAILURE() << "no query " << name;
  return kQueries[0];
}

// Only a final CR LF is stripped from plain values. So "9\n" comes back unchanged and
// "Lumen\r\r\n" keeps one CR. Build properties come back whole.
TEST(PropertyQueryCommand, SingleValues) {
  struct Case {
    const char* query;
    std::string output;
    std::string want;
  } cases[] = {
      {"getScreenSize", "Physical size: 1080x1920\r\n", "1080x1920"},
      {"getScreenSize", "Physical size: 1080x1920\n", ""},
      {"getScreenDensity", "Physical density: 480\r\n", "480"},
      {"getAndroidId", "9774d56d682e549c\r\n", "9774d56d682e549c"},
      {"getAndroidVersion", "9\r\n", "9"},
      {"getAndroidVersion", "9\n", "9\n"},
      {"getBuildProp", "# begin build properties\r\nro.build.id=PQ3A\r\n",
       "# begin build properties\r\nro.build.id=PQ3A\r\n"},
      {"getWlanMac", "02:00:00:00:00:00\r\n", "02:00:00:00:00:00"},
      {"getBrand", "Lumen\r\r\n", "Lumen\r"},
      {"getIpAddress", readFixture("ifconfig_mask.txt"), "192.168.1.5"},
      {"getIpAddress", "          inet addr:127.0.0.1  Mask:255.0.0.0\r\n", ""},
      {"getPackagePath", "package:/data/app/com.example.notes-1/base.apk\r\n",
       "/data/app/com.example.notes-1/base.apk"},
      {"listProcesses", readFixture("ps.txt"), "5"},
  };
  for (const Case& c : cases) {
    const SingleQuery& q = query(c.query);
    FakeAdb fake;
    fake.on("-s SER1 " + q.args, Reply().out(c.output));
    AdbClient client = clientOfFake();
    EXPECT_EQ(q.run(client, device("SER1")), c.want) << c.query << " on " << c.output;
    // Each case must run exactly its own command once, with no other adb invocation.
    EXPECT_EQ(loggedArgs(fake), (Args{"-s SER1 " + q.args})) << c.query;
  }
}

// There are three ways to fail: an offline device, where nothing may run; an exit code of 1, where
// even parseable ps output is rejected; and a client with no adb path. listProcesses reports
// failure as "0" and every other query as empty text.
TEST(PropertyQueryCommand, FailuresGiveTheFailureValue) {
  for (const SingleQuery& q : kQueries) {
    std::string failure = q.name == std::string("listProcesses") ? "0" : "";
    {
      FakeAdb fake;
      AdbClient client = clientOfFake();
      // device("SER1", 0) is the offline form, so the fake must log no run at all.
      EXPECT_EQ(q.run(client, device("SER1", 0)), failure) << q.name << " offline";
      EXPECT_TRUE(fake.runs().empty()) << q.name << " ran for an offline device";
    }
    {
      FakeAdb fake;
      fake.on("-s SER1 " + q.args, Reply().out(readFixture("ps.txt")).exit(1));
      AdbClient client = clientOfFake();
      EXPECT_EQ(q.run(client, device("SER1")), failure) << q.name << " exit 1";
      EXPECT_EQ(fake.runCount("-s SER1 " + q.args), 1) << q.name;
    }
    AdbClient missing;  // no adb program
    EXPECT_EQ(q.run(missing, device("SER1")), failure) << q.name << " without adb";
  }
}

// The fake gives its replies in order: the fixture first, then an exit-1 error. The failed call
// and the later offline call must leave the fields from the first success unchanged. The offline
// call runs nothing, which is why the run count is 2 and not 3.
TEST(PropertyQueryCommand, BatteryInfoFilledOnSuccessOnly) {
  FakeAdb fake;
  fake.on("-s SER1 shell dumpsys battery")
      .reply(Reply().outFile(fixturePath("dumpsys_battery.txt")))
      .reply(Reply().out("Can't find service: battery\r\n").exit(1));
  AdbClient client = clientOfFake();
  BatteryInfo info;
  EXPECT_EQ(client.getBatteryInfo(device("SER1"), info), readFixture("dumpsys_battery.txt"));
  EXPECT_EQ(info.level, "87");
  EXPECT_EQ(info.voltage, "5000000");
  EXPECT_EQ(info.temperature, "31.5");

  EXPECT_EQ(client.getBatteryInfo(device("SER1"), info), "");
  EXPECT_EQ(info.level, "87");
  EXPECT_EQ(client.getBatteryInfo(device("SER1", 0), info), "");
  EXPECT_EQ(info.technology, "Li-ion");
  EXPECT_EQ(fake.runCount("-s SER1 shell dumpsys battery"), 2);
}

// The second reply exits with 1 and prints nothing, so the fields parsed from the fixture must
// survive it.
TEST(PropertyQueryCommand, CpuInfoFilledOnSuccessOnly) {
  FakeAdb fake;
  fake.on("-s SER1 shell cat  /proc/cpuinfo")
      .reply(Reply().outFile(fixturePath("proc_cpuinfo.txt")))
      .reply(Reply().exit(1));
  AdbClient client = clientOfFake();
  CpuInfo info;
  EXPECT_EQ(client.getCpuInfo(device("SER1"), info), readFixture("proc_cpuinfo.txt"));
  EXPECT_EQ(info.processor, "AArch64 Processor rev 4 (aarch64)");
  EXPECT_EQ(info.coreCount, "4");
  EXPECT_EQ(info.hardware, "Generic SoC 8953");
  EXPECT_EQ(client.getCpuInfo(device("SER1"), info), "");
  EXPECT_EQ(info.coreCount, "4");
}

// The list starts with two empty records, and the first reply, whose columns are separated by
// tabs, replaces them with its one row. The header-only reply and the exit-1 reply then both give
// 0 and leave that row in place.
TEST(PropertyQueryCommand, ProcessListReplacedOnSuccessOnly) {
  FakeAdb fake;
  fake.on("-s SER1 shell ps")
      .reply(Reply().out("USER PID PPID VSIZE RSS WCHAN PC NAME\r\nroot\t1\t0\t9876\t1234\tSyS_epoll_\t0\tS\t/init\r\n"))
      .reply(Reply().out("USER PID PPID VSIZE RSS WCHAN PC NAME\r\n"))
      .reply(Reply().exit(1));
  AdbClient client = clientOfFake();
  Array1<ProcessRecord> processes;
  processes.append(ProcessRecord{});
  processes.append(ProcessRecord{});
  ASSERT_EQ(client.listProcesses(device("SER1"), processes), 1);
  ASSERT_EQ(processes.size(), 1);
  EXPECT_EQ(processes[1].name, "/init");
  EXPECT_EQ(processes[1].state, "S");
  EXPECT_EQ(client.listProcesses(device("SER1"), processes), 0);  // header only
  EXPECT_EQ(client.listProcesses(device("SER1"), processes), 0);  // exit 1
  ASSERT_EQ(processes.size(), 1);
  EXPECT_EQ(processes[1].pid, "1");
}

// parseEth1Address parses the text it is given. The fake's empty run log shows that the client
// starts no adb process for it.
TEST(PropertyQueryCommand, Eth1AddressRunsNothing) {
  FakeAdb fake;
  AdbClient client = clientOfFake();
  std::string ip = "old", mac = "old";
  EXPECT_TRUE(client.parseEth1Address("eth1     UP     192.168.56.101/24  0x00001043 08:00:27:4c:1d:8e\r\n", ip, mac));
  EXPECT_EQ(ip, "192.168.56.101");
  EXPECT_EQ(mac, "08:00:27:4c:1d:8e");
  std::string ip2 = "old", mac2 = "old";
  EXPECT_FALSE(client.parseEth1Address("wlan0    UP     192.168.1.5/24  0x00001043 08:00:27:4c:1d:8f\r\n", ip2, mac2));
  EXPECT_EQ(ip2, "old");
  EXPECT_EQ(mac2, "old");
  EXPECT_TRUE(fake.runs().empty());
}

}  // namespace
