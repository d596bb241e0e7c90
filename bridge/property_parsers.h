// Reading device properties out of what adb prints: the battery and
// processor reports, the process table, addresses and single values. Pure
// text routines; the AdbClient queries run adb and hand the output here.
#pragma once

#include <string>
#include <string_view>

#include "bridge/device_types.h"
#include "platform/array1.h"

// Overwrites every member from "dumpsys battery" output; a missing key gives
// "" ("0" for the temperature, which is reported in tenths of a degree).
void parseBatteryInfo(std::string_view output, BatteryInfo& info);

// Overwrites every member from "/proc/cpuinfo"; the cores are the lower-case
// "processor" entries.
void parseCpuInfo(std::string_view output, CpuInfo& info);

// Replaces `processes` with one record per row of "ps" output and returns the
// row count; with no row at all, returns 0 and leaves `processes` as it was.
int parseProcessList(std::string_view output, Array1<ProcessRecord>& processes);

// The IPv4 address and hardware address of the "eth1 UP" line of a network
// listing; false, leaving both untouched, when there is none.
bool parseEth1(std::string_view text, std::string& ip, std::string& mac);

// Hits of `part` in `text`, counted without overlap; 0 when either is empty.
int countOccurrences(std::string_view text, std::string_view part, bool caseSensitive = false);

std::string parseScreenSize(std::string_view output);     // "wm size"
std::string parseScreenDensity(std::string_view output);  // "wm density"
std::string parseIpAddress(std::string_view output);      // "ifconfig | grep Mask"
std::string parsePackagePath(std::string_view output);    // "pm path"
