#include "bridge/adb_client.h"

Bytes AdbClient::captureScreenPng(const DeviceRecord&) { return {}; }
bool AdbClient::captureScreenToFile(const DeviceRecord&, std::string*, bool, Bytes*) { return false; }
