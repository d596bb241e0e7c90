#include "bridge/adb_client.h"

std::string AdbClient::getBatteryInfo(const DeviceRecord&, BatteryInfo&) { return ""; }
std::string AdbClient::getScreenSize(const DeviceRecord&) { return ""; }
std::string AdbClient::getScreenDensity(const DeviceRecord&) { return ""; }
std::string AdbClient::getAndroidId(const DeviceRecord&) { return ""; }
std::string AdbClient::getAndroidVersion(const DeviceRecord&) { return ""; }
std::string AdbClient::getBuildProp(const DeviceRecord&) { return ""; }
std::string AdbClient::getWlanMac(const DeviceRecord&) { return ""; }
std::string AdbClient::getBrand(const DeviceRecord&) { return ""; }
std::string AdbClient::getIpAddress(const DeviceRecord&) { return ""; }
std::string AdbClient::getCpuInfo(const DeviceRecord&, CpuInfo&) { return ""; }
int AdbClient::listProcesses(const DeviceRecord&, Array1<ProcessRecord>&) { return 0; }
bool AdbClient::parseEth1Address(std::string_view, std::string&, std::string&) { return false; }
std::string AdbClient::getPackagePath(const DeviceRecord&, std::string_view) { return ""; }
