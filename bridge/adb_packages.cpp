#include "bridge/adb_client.h"

int AdbClient::listAllPackages(const DeviceRecord&, Array1<std::string>&, Array1<std::string>&) { return 0; }
int AdbClient::listSystemPackages(const DeviceRecord&, Array1<std::string>&, Array1<std::string>&) { return 0; }
int AdbClient::listThirdPartyPackages(const DeviceRecord&, Array1<std::string>&, Array1<std::string>&) { return 0; }
std::string AdbClient::findLauncherActivityByDumpsys(const DeviceRecord&, std::string_view) { return ""; }
std::string AdbClient::findLauncherActivity(const DeviceRecord&, std::string_view) { return ""; }
bool AdbClient::startActivity(const DeviceRecord&, std::string_view, std::string_view) { return false; }
