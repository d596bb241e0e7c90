/*
 * Tests parseDeviceList and parseModel directly on strings and fixtures. parseDeviceList splits
 * its input only at CR LF and skips the first line as a heading. It makes one record for each
 * "serial<TAB>state" line and sets online to 1 only for the state "device" in any letter case. It
 * returns the record count, or -2 with no records when "error" appears. parseModel strips CR LF
 * pairs from getprop output.
 */
#include "bridge/device_list_parser.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/files.h"

namespace {

// The two fields parseDeviceList fills in. Defaulted equality lets a whole listing be checked in
// one EXPECT_EQ.
struct Listed {
  int online;
  std::string serial;
  bool operator==(const Listed&) const = default;
};

// Copies the records in array order, so a test also checks their order.
std::vector<Listed> listed(const Array1<DeviceRecord>& records) {
  std::vector<Listed> out;
  for (const DeviceRecord& r : records) out.push_back({r.online, r.serial});
  return out;
}

TEST(DeviceListParser, RecordedListingGivesOneRecordPerDeviceLine) {
  Array1<DeviceRecord> records;
  EXPECT_EQ(parseDeviceList(readFixture("devices.txt"), records), 3);
  std::vector<Listed> want = {
      {1, "0123456789ABCDEF"}, {0, "R58M12ABCDE"}, {0, "192.168.1.20:5555"}};
  EXPECT_EQ(listed(records), want);
  for (const DeviceRecord& r : records) {
    // The parser leaves model and screen size empty. The model is filled only by the command's
    // later getprop query.
    EXPECT_EQ(r.model, "");
    EXPECT_EQ(r.screenSize, "");
  }
}

TEST(DeviceListParser, DeviceLineRules) {
  struct Case {
    const char* name;
    std::string output;
    // The record count, or -2 when lower-case "error" occurs in the output; "ERROR" does not
    // count. Cases without a tab, blank lines and a serial with an empty state add no record.
    int result;
    std::vector<Listed> want;
  } cases[] = {
      {"heading only", "List of devices attached\r\n\r\n", 0, {}},
      {"empty output", "", 0, {}},
      {"heading is skipped whatever it holds", "a\tdevice\r\nb\tdevice\r\n", 1, {{1, "b"}}},
      {"state letter case folds", "h\r\nA\tDevice\r\nB\tDEVICE\r\nC\tdevice\r\n", 3,
       {{1, "A"}, {1, "B"}, {1, "C"}}},
      {"state with a trailing blank is not online", "h\r\nA\tdevice \r\n", 1, {{0, "A"}}},
      {"other states", "h\r\nA\toffline\r\nB\tunauthorized\r\nC\trecovery\r\n", 3,
       {{0, "A"}, {0, "B"}, {0, "C"}}},
      {"fields after the state are ignored", "h\r\nA\tdevice\tusb:1-1\r\n", 1, {{1, "A"}}},
      {"serial kept untrimmed", "h\r\n A \tdevice\r\n", 1, {{1, " A "}}},
      {"line without a tab, blank line, serial and tab only",
       "h\r\nno tab here\r\n    \r\nS\t\r\nB\tdevice\r\n\r\n", 1, {{1, "B"}}},
      // adb's own lines end in a lone LF here: one line, the heading.
      {"lone LF output", "List of devices attached\nA\tdevice\n\n", 0, {}},
      // The line after the heading keeps its lone LFs inside the state.
      {"lone LF inside a CR LF line", "h\r\nA\tdevice\nB\tdevice\r\n", 1, {{0, "A"}}},
      {"error anywhere", "List of devices attached\r\nA\tdevice\r\nadb: error: closed\r\n", -2, {}},
      {"error is case-sensitive", "h\r\nA\tdevice\r\nERROR\r\n", 1, {{1, "A"}}},
  };
  // A fresh array for each case, so no records from an earlier case can carry over.
  for (const Case& c : cases) {
    Array1<DeviceRecord> records;
    EXPECT_EQ(parseDeviceList(c.output, records), c.result) << c.name;
    EXPECT_EQ(listed(records), c.want) << c.name;
  }
}

// parseModel removes each CR LF pair and nothing else. "Lumen\r\n 5\r\n" becomes "Lumen 5", while
// a lone LF or a CR before "\r\n" stays.
TEST(DeviceListParser, ModelLosesEveryCrLfPairOnly) {
  struct Case {
    const char* output;
    const char* want;
  } cases[] = {
      {"Lumen 5 Pro\r\n", "Lumen 5 Pro"},
      {"Lumen\r\n 5\r\n", "Lumen 5"},
      {"Lumen\r\r\n", "Lumen\r"},
      {"Lumen\n", "Lumen\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(parseModel(c.output), c.want) << c.output;
  // The recorded getprop output gives the model name the command test expects.
  EXPECT_EQ(parseModel(readFixture("getprop_model.txt")), "Lumen 5 Pro");
}

}  // namespace
