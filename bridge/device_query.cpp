/*
 * Runs one adb command for one device and counts as success only a start that exits with 0.
 */
#include "bridge/device_query.h"

bool runDeviceQuery(AdbClient& client, const DeviceRecord& device, std::string_view arguments,
                    std::string& output) {
  if (!device.online) return false;
  // The error text is taken only to be discarded.
  std::string errorText;
  std::uint32_t exitCode = 0;
  return client.runAdb(device.serial, arguments, &output, nullptr, &errorText, &exitCode) &&
         exitCode == 0;
}
