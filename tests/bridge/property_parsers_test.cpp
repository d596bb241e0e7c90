/*
 * Checks the text parsers that turn adb command output into fields and values, using recorded
 * fixtures and small crafted outputs. Most keyed values are taken only from lines that end in CR
 * LF, so several cases show a lone LF giving an empty or default value. The ps parser is the
 * exception: it treats any line end as white space. The tests also cover what each parser leaves
 * in its output arguments when nothing matches.
 */
#include "bridge/property_parsers.h"

#include <gtest/gtest.h>

#include <vector>

#include "bridge/adb_output.h"
#include "tests/support/files.h"

namespace {

TEST(BatteryParser, RecordedReport) {
  BatteryInfo info;
  parseBatteryInfo(readFixture("dumpsys_battery.txt"), info);
  EXPECT_EQ(info.acPowered, "false");
  EXPECT_EQ(info.usbPowered, "true");
  EXPECT_EQ(info.wirelessPowered, "false");
  EXPECT_EQ(info.maxChargingCurrent, "500000");
  EXPECT_EQ(info.status, "2");
  EXPECT_EQ(info.health, "2");
  EXPECT_EQ(info.level, "87");
  EXPECT_EQ(info.scale, "100");
  // The first "voltage: " is the one inside "Max charging voltage: ".
  EXPECT_EQ(info.voltage, "5000000");
  EXPECT_EQ(info.temperature, "31.5");
  EXPECT_EQ(info.technology, "Li-ion");
}

// The raw value is in tenths of a degree and is printed without a trailing ".0". For example 315
// gives 31.5, 250 gives 25 and -52 gives -5.2. In "3x5" the digits stop at the letter, so only 3
// tenths are read and the result is 0.3.
TEST(BatteryParser, TemperatureInTenthsOfADegree) {
  struct Case {
    const char* output;
    const char* want;
  } cases[] = {
      {"  temperature: 315\r\n", "31.5"},
      {"  temperature: 250\r\n", "25"},
      {"  temperature: -52\r\n", "-5.2"},
      {"  temperature: 0\r\n", "0"},
      {"  temperature: 3x5\r\n", "0.3"},
      {"  level: 50\r\n", "0"},                // no temperature line
      {"  temperature: 315\n", "0"},           // lone LF: the value is not cut
      {"  temperature: 315", "0"},             // no line end at all
  };
  for (const Case& c : cases) {
    BatteryInfo info;
    parseBatteryInfo(c.output, info);
    EXPECT_EQ(info.temperature, c.want) << c.output;
  }
}

// parseBatteryInfo assigns every field on each call rather than keeping old values. Here voltage
// is found on its CR LF line, while level, technology and acPowered come out empty.
TEST(BatteryParser, EveryMemberIsOverwrittenAndMissingKeysGiveEmptyText) {
  BatteryInfo info;
  info.level = "old";
  info.voltage = "old";
  info.technology = "old";
  parseBatteryInfo("Current Battery Service state:\r\n  voltage: 4350\r\n  level: 7\n", info);
  EXPECT_EQ(info.voltage, "4350");
  EXPECT_EQ(info.level, "");  // its line ends in a lone LF
  EXPECT_EQ(info.technology, "");
  EXPECT_EQ(info.acPowered, "");
}

TEST(CpuInfoParser, RecordedCpuinfo) {
  CpuInfo info;
  parseCpuInfo(readFixture("proc_cpuinfo.txt"), info);
  EXPECT_EQ(info.processor, "AArch64 Processor rev 4 (aarch64)");
  EXPECT_EQ(info.coreCount, "4");
  EXPECT_EQ(info.hardware, "Generic SoC 8953");
}

// The processor and hardware values need the key, a tab and a CR LF line end. coreCount is a
// case-sensitive count of "processor" anywhere in the text. So capital "Processor" lines add
// nothing, a key without its tab still counts, and "coprocessor" counts once.
TEST(CpuInfoParser, Cases) {
  struct Case {
    const char* output;
    CpuInfo want;
  } cases[] = {
      {"Processor\t: AArch64 Processor rev 4\r\nprocessor\t: 0\r\nprocessor\t: 1\r\n"
       "processor\t: 2\r\nprocessor\t: 3\r\n",
       {"AArch64 Processor rev 4", "4", ""}},
      {"Processor\t: ARMv7\r\nHardware\t: Board\r\n", {"ARMv7", "0", "Board"}},
      {"processor : 0\r\nHardware : Board\r\n", {"", "1", ""}},  // keys need the tab
      {"coprocessor\t: x\r\nProcessor\t: y\n", {"", "1", ""}},
      {"", {"", "0", ""}},
  };
  for (const Case& c : cases) {
    CpuInfo info;
    parseCpuInfo(c.output, info);
    EXPECT_EQ(info.processor, c.want.processor) << c.output;
    EXPECT_EQ(info.coreCount, c.want.coreCount) << c.output;
    EXPECT_EQ(info.hardware, c.want.hardware) << c.output;
  }
}

// Matches do not overlap, so "aa" is found twice in "aaaa". An empty part counts as 0. Without
// case sensitivity, "Processor" and the "processor" inside "coprocessor" are both counted.
TEST(CountOccurrences, Cases) {
  struct Case {
    const char* text;
    const char* part;
    bool caseSensitive;
    int want;
  } cases[] = {
      {"aaaa", "aa", false, 2},
      {"aaaa", "", false, 0},
      {"", "a", false, 0},
      {"processor coprocessor Processor", "processor", true, 2},
      {"processor coprocessor Processor", "processor", false, 3},
      {"PROCESSOR", "processor", false, 1},
      {"x\xB0processor", "processor", true, 0},  // "p" is the second byte of a pair
  };
  for (const Case& c : cases)
    EXPECT_EQ(countOccurrences(c.text, c.part, c.caseSensitive), c.want) << c.text << " / " << c.part;
  EXPECT_EQ(countOccurrences("Aa", "a"), 2) << "ignores case by default";
}

using Row = std::vector<std::string>;

// The PC column of ps output has no field in ProcessRecord, so a nine-column row becomes eight
// values.
Row row(const ProcessRecord& r) { return {r.user, r.pid, r.ppid, r.vsize, r.rss, r.wchan, r.state, r.name}; }

// Array1 is indexed from 1, so the fixture's five rows sit at indices 1 through 5; the header line
// is not counted.
TEST(ProcessListParser, RecordedPs) {
  Array1<ProcessRecord> processes;
  ASSERT_EQ(parseProcessList(readFixture("ps.txt"), processes), 5);
  EXPECT_EQ(row(processes[1]), (Row{"root", "1", "0", "9876", "1234", "SyS_epoll_", "S", "/init"}));
  EXPECT_EQ(row(processes[4]),
            (Row{"u0_a57", "4321", "612", "1598764", "48212", "SyS_epoll_", "S", "com.example.notes"}));
  EXPECT_EQ(row(processes[5]), (Row{"shell", "5120", "5101", "9184", "1876", "0", "R", "ps"}));
}

TEST(ProcessListParser, Cases) {
  const char* header = "USER     PID   PPID  VSIZE  RSS     WCHAN    PC         NAME\r\n";
  struct Case {
    const char* name;
    std::string output;
    std::vector<Row> want;
  } cases[] = {
      {"two nine-column rows",
       std::string(header) + "root 1 0 100 10 wait 0000 S /init\r\nsystem 600 1 200 20 poll 0000 R sys\r\n",
       {{"root", "1", "0", "100", "10", "wait", "S", "/init"},
        {"system", "600", "1", "200", "20", "poll", "R", "sys"}}},
      {"tabs between columns",
       std::string(header) + "root\t1\t0 100\t10 wait\t0000 S\t/init\r\n",
       {{"root", "1", "0", "100", "10", "wait", "S", "/init"}}},
      {"lone LF line ends", "root 1 0 100 10 wait 0000 S /init\nsystem 600 1 200 20 poll 0000 R sys\n",
       {{"root", "1", "0", "100", "10", "wait", "S", "/init"},
        {"system", "600", "1", "200", "20", "poll", "R", "sys"}}},
      // Line ends are white space: a short row borrows the next line's columns.
      {"row spanning a line end", "root 1 0 100 10 wait\r\nS /init\r\n",
       {{"root", "1", "0", "100", "10", "wait", "S", "/init"}}},
  };
  for (const Case& c : cases) {
    Array1<ProcessRecord> processes;
    ASSERT_EQ(parseProcessList(c.output, processes), static_cast<int>(c.want.size())) << c.name;
    for (int i = 1; i <= processes.size(); ++i)
      EXPECT_EQ(row(processes[i]), c.want[static_cast<size_t>(i - 1)]) << c.name << " row " << i;
  }
}

// An empty output, a header alone and a row whose PID is not a number all give no rows and keep
// the earlier contents. The last call shows that a parse with rows replaces the array's contents
// instead of appending to them.
TEST(ProcessListParser, NoRowLeavesTheArrayAlone) {
  Array1<ProcessRecord> processes;
  processes.append(ProcessRecord{"keep", "1", "", "", "", "", "", ""});
  for (const char* output : {"", "USER PID PPID VSIZE RSS WCHAN PC NAME\r\n", "root x 0 1 2 a b S n\r\n"}) {
    EXPECT_EQ(parseProcessList(output, processes), 0) << output;
    ASSERT_EQ(processes.size(), 1);
    EXPECT_EQ(processes[1].user, "keep");
  }
  EXPECT_EQ(parseProcessList("root 1 0 100 10 wait 0000 S /init\r\n", processes), 1);
  ASSERT_EQ(processes.size(), 1);
  EXPECT_EQ(processes[1].user, "root");
}

TEST(Eth1Parser, Cases) {
  struct Case {
    const char* text;
    bool found;
    const char* ip;
    const char* mac;
  } cases[] = {
      {"lo       UP     127.0.0.1/8   0x00000049 00:00:00:00:00:00\r\n"
       "eth1     UP     192.168.56.101/24  0x00001043 08:00:27:4c:1d:8e\r\n",
       true, "192.168.56.101", "08:00:27:4c:1d:8e"},
      {"eth1\tUP\t10.0.3.15/24 0x1043 0a:00:27:00:00:02\r\neth1 UP 10.0.3.16/24 0x1043 0a:00:27:00:00:03\r\n",
       true, "10.0.3.15", "0a:00:27:00:00:02"},
      {"eth0     UP     10.0.2.15/24  0x00001043 52:54:00:12:34:56\r\n", false, "old", "old"},
      {"eth1     DOWN   0.0.0.0/0  0x00001002 52:54:00:12:34:57\r\n", false, "old", "old"},
      {"", false, "old", "old"},
  };
  for (const Case& c : cases) {
    std::string ip = "old", mac = "old";
    EXPECT_EQ(parseEth1(c.text, ip, mac), c.found) << c.text;
    EXPECT_EQ(ip, c.ip) << c.text;
    EXPECT_EQ(mac, c.mac) << c.text;
  }
}

// parseScreenSize takes the Physical line over the Override line. parseIpAddress skips the first
// line and needs exactly ten blanks before "inet addr:", so nine or eleven blanks find nothing.
// withoutCrLf removes only a final CR LF pair, so a lone LF stays and the extra CR of CR CR LF is
// kept.
TEST(SingleValueParsers, Cases) {
  struct Case {
    const char* name;
    std::string (*parse)(std::string_view);
    std::string output;
    std::string want;
  } cases[] = {
      {"size", parseScreenSize, "Physical size: 1080x1920\r\n", "1080x1920"},
      {"size with override", parseScreenSize, "Physical size: 1080x2340\r\nOverride size: 720x1560\r\n",
       "1080x2340"},
      {"size lone LF", parseScreenSize, "Physical size: 1080x1920\n", ""},
      {"density", parseScreenDensity, "Physical density: 480\r\n", "480"},
      {"density missing", parseScreenDensity, "Override density: 320\r\n", ""},
      {"ip recorded", parseIpAddress, readFixture("ifconfig_mask.txt"), "192.168.1.5"},
      {"ip only on the first line", parseIpAddress, "          inet addr:127.0.0.1  Mask:255.0.0.0\r\n", ""},
      {"ip needs ten blanks", parseIpAddress,
       "x\r\n         inet addr:10.0.0.1  Mask:255.0.0.0\r\n"
       "           inet addr:10.0.0.2  Mask:255.0.0.0\r\n",
       ""},
      {"ip lone LF", parseIpAddress,
       "          inet addr:127.0.0.1  Mask:255.0.0.0\n          inet addr:192.168.1.5  Mask:255.0.0.0\n", ""},
      {"package path", parsePackagePath, "package:/data/app/com.example.notes-1/base.apk\r\n",
       "/data/app/com.example.notes-1/base.apk"},
      {"package path first of splits", parsePackagePath,
       "package:/data/app/a/base.apk\r\npackage:/data/app/a/split_config.arm64_v8a.apk\r\n",
       "/data/app/a/base.apk"},
      {"package path unknown package", parsePackagePath, "", ""},
      {"without CR LF", withoutCrLf, "9\r\n", "9"},
      {"without CR LF keeps lone LF", withoutCrLf, "9\n", "9\n"},
      {"without CR LF CR CR LF", withoutCrLf, "a1b2\r\r\n", "a1b2\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parse(c.output), c.want) << c.name;
}

}  // namespace
