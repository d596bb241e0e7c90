/*
 * Lists devices from the output of "adb devices", then fills each record's model with one more adb
 * run per device.
 */
#include "bridge/adb_client.h"
#include "bridge/device_list_parser.h"
#include "bridge/device_query.h"

int AdbClient::listDevices(Array1<DeviceRecord>& devices) {
  devices.clear();
  std::string output;
  // -1 means adb did not run; devices is already cleared.
  if (!runAdb(std::nullopt, "devices", &output)) return -1;
  Array1<DeviceRecord> found;
  int count = parseDeviceList(output, found);
  // A negative parser result is passed on, and devices stays empty.
  if (count < 0) return count;
  for (DeviceRecord& record : found) {
    record.model = getModel(record);
    devices.append(std::move(record));
  }
  return devices.size();
}

std::string AdbClient::getModel(const DeviceRecord& device) {
  std::string output;
  if (!runDeviceQuery(*this, device, "shell getprop ro.product.model", output)) return "";
  return parseModel(output);
}
