// "adb devices -l" and the model query.
#include "bridge/device_list_parser.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output(reinterpret_cast<const char*>(data), size);
  Array1<DeviceRecord> records;
  // A record placed before parsing lets the check below tell added records from that first one.
  records.append(DeviceRecord{});
  int count = parseDeviceList(output, records);
  // Any result but -2 must count exactly the records after the one placed beforehand.
  if (count != -2 && count != records.size() - 1) __builtin_trap();
  // Reads every record by index from 1, so an index the parser left out of range faults.
  for (int i = 1; i <= records.size(); ++i) (void)records[i].serial.size();
  (void)parseModel(output);
  return 0;
}
