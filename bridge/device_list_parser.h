// Reading the device list and the model out of what adb prints. Pure text
// routines: they run nothing, so the device poller's rules can be checked on
// recorded output alone.
#pragma once

#include <string>
#include <string_view>

#include "bridge/device_types.h"
#include "platform/array1.h"

// Appends one record (online flag and serial only) per device line of the
// output of "adb devices"; the heading line is skipped whatever it holds.
// Returns -2, appending nothing, when the output contains "error" anywhere
// (adb reports its own faults inside the listing), else the number appended.
int parseDeviceList(std::string_view output, Array1<DeviceRecord>& records);

// The model as "getprop ro.product.model" prints it, without its CR LF pairs.
std::string parseModel(std::string_view output);
