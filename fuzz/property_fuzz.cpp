// The device property parsers: battery, processor, process list, addresses,
// screen size and density, package path, and the occurrence count.
#include "bridge/property_parsers.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output(reinterpret_cast<const char*>(data), size);
  BatteryInfo battery;
  parseBatteryInfo(output, battery);
  CpuInfo cpu;
  parseCpuInfo(output, cpu);
  Array1<ProcessRecord> processes;
  int count = parseProcessList(output, processes);
  for (int i = 1; i <= count && i <= processes.size(); ++i) (void)processes[i];
  std::string ip, mac;
  parseEth1(output, ip, mac);
  FuzzInput in(data, size);
  bool caseSensitive = in.byte() & 1;
  std::string_view part = in.piece();
  (void)countOccurrences(in.rest(), part, caseSensitive);
  (void)parseScreenSize(output);
  (void)parseScreenDensity(output);
  (void)parseIpAddress(output);
  (void)parsePackagePath(output);
  return 0;
}
