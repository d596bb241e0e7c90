#include "bridge/adb_client.h"

bool AdbClient::enableTcpip(const DeviceRecord&) { return false; }
bool AdbClient::connectDevice(const DeviceRecord&) { return false; }
bool AdbClient::tap(const DeviceRecord&, int, int) { return false; }
bool AdbClient::swipe(const DeviceRecord&, int, int, int, int, int) { return false; }
bool AdbClient::sendKeyEvent(const DeviceRecord&, int) { return false; }
bool AdbClient::sendText(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::reboot(const DeviceRecord&) { return false; }
bool AdbClient::killProcess(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::remount(const DeviceRecord&) { return false; }
bool AdbClient::rebootRecovery(const DeviceRecord&) { return false; }
bool AdbClient::rebootBootloader(const DeviceRecord&) { return false; }
bool AdbClient::powerOff(const DeviceRecord&) { return false; }
bool AdbClient::installApk(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::uninstallPackage(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::clearPackageData(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::forceStopPackage(const DeviceRecord&, std::string_view) { return false; }
void AdbClient::runAndShow(const DeviceRecord&, std::string_view) {}
void AdbClient::reserved() {}
bool AdbClient::dialNumber(const DeviceRecord&, std::string_view) { return false; }
bool AdbClient::openUri(const DeviceRecord&, std::string_view) { return false; }
