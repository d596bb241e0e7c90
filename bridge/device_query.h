// The shape every per-device query shares: nothing runs for a device that is
// not online, and a run that fails to start or exits non-zero is a failure.
#pragma once

#include <string>
#include <string_view>

#include "bridge/adb_client.h"

// True with adb's output when `device` is online and the command ran and exited with 0.
bool runDeviceQuery(AdbClient& client, const DeviceRecord& device, std::string_view arguments,
                    std::string& output);
