/*
 * Turns adb's device listing into DeviceRecords and its model output into plain text, running
 * nothing itself.
 */
#include "bridge/device_list_parser.h"

#include "bridge/adb_output.h"
#include "platform/text.h"

int parseDeviceList(std::string_view output, Array1<DeviceRecord>& records) {
  if (text::contains(output, "error")) return -2;
  std::vector<std::string> lines = text::split(output, kCrLf);
  int appended = 0;
  // Starting at 1 skips the heading line.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (text::trim(line).empty()) continue;
    // The serial is kept as adb wrote it: the poller matches records by it.
    std::vector<std::string> fields = text::split(line, "\t");
    // A line without a tab-separated state is not a device line.
    if (fields.size() < 2) continue;
    DeviceRecord record;
    // Only the state "device", in any letter case, counts as online; any other state, such as
    // offline, records 0.
    record.online = text::toLowerAscii(fields[1]) == "device" ? 1 : 0;
    record.serial = fields[0];
    records.append(std::move(record));
    ++appended;
  }
  return appended;
}

std::string parseModel(std::string_view output) { return withoutCrLf(output); }
