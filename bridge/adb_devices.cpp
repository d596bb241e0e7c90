#include "bridge/adb_client.h"

int AdbClient::listDevices(Array1<DeviceRecord>& devices) { devices.clear(); return -1; }
std::string AdbClient::getModel(const DeviceRecord&) { return ""; }
