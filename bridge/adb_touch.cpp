#include "bridge/adb_client.h"

int AdbClient::startGetevent(const DeviceRecord&) { return 0; }
bool AdbClient::readTouchPoint(TouchPoint&) { return false; }
