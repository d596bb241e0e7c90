/*
 * Reads device properties with one shell query each: battery, screen, IDs, build, network, CPU,
 * processes and package path. Most go through query, which gives "" when the run fails and
 * otherwise passes the output to a parser chosen per property. Battery and CPU info fill a
 * caller's struct and return the raw output. listProcesses returns a count.
 */
#include "bridge/adb_client.h"
#include "bridge/adb_output.h"
#include "bridge/device_query.h"
#include "bridge/property_parsers.h"

namespace {

using Parser = std::string (*)(std::string_view);

// Parser for build.prop: the output is kept unchanged, CR LF pairs included.
std::string wholeOutput(std::string_view output) { return std::string(output); }

std::string query(AdbClient& client, const DeviceRecord& device, std::string_view arguments,
                  Parser parse) {
  std::string output;
  // A failed run never reaches the parser, so each parser sees only the output of a completed run.
  if (!runDeviceQuery(client, device, arguments, output)) return "";
  return parse(output);
}

}  // namespace

std::string AdbClient::getBatteryInfo(const DeviceRecord& device, BatteryInfo& info) {
  std::string output;
  if (!runDeviceQuery(*this, device, "shell dumpsys battery", output)) return "";
  parseBatteryInfo(output, info);
  // Returns the raw dump that info was filled from. On failure, info is not touched.
  return output;
}

std::string AdbClient::getScreenSize(const DeviceRecord& device) {
  return query(*this, device, "shell wm size", parseScreenSize);
}

std::string AdbClient::getScreenDensity(const DeviceRecord& device) {
  return query(*this, device, "shell wm density", parseScreenDensity);
}

std::string AdbClient::getAndroidId(const DeviceRecord& device) {
  // withoutCrLf removes every CR LF pair, so a one-line reply comes back bare.
  return query(*this, device, "shell settings get secure android_id", withoutCrLf);
}

std::string AdbClient::getAndroidVersion(const DeviceRecord& device) {
  return query(*this, device, "shell getprop ro.build.version.release", withoutCrLf);
}

std::string AdbClient::getBuildProp(const DeviceRecord& device) {
  return query(*this, device, "shell cat /system/build.prop", wholeOutput);
}

std::string AdbClient::getWlanMac(const DeviceRecord& device) {
  return query(*this, device, "shell cat /sys/class/net/wlan0/address", withoutCrLf);
}

std::string AdbClient::getBrand(const DeviceRecord& device) {
  return query(*this, device, "shell getprop ro.product.brand", withoutCrLf);
}

std::string AdbClient::getIpAddress(const DeviceRecord& device) {
  return query(*this, device, "shell  ifconfig | grep Mask", parseIpAddress);
}

std::string AdbClient::getCpuInfo(const DeviceRecord& device, CpuInfo& info) {
  std::string output;
  if (!runDeviceQuery(*this, device, "shell cat  /proc/cpuinfo", output)) return "";
  parseCpuInfo(output, info);
  // Same shape as getBatteryInfo: info is filled and the raw text is returned.
  return output;
}

int AdbClient::listProcesses(const DeviceRecord& device, Array1<ProcessRecord>& processes) {
  std::string output;
  // A failed run gives 0, the same as an empty process list.
  if (!runDeviceQuery(*this, device, "shell ps", output)) return 0;
  return parseProcessList(output, processes);
}

bool AdbClient::parseEth1Address(std::string_view text, std::string& ip, std::string& mac) {
  // Parses the text it is given; no adb run is made.
  return parseEth1(text, ip, mac);
}

std::string AdbClient::getPackagePath(const DeviceRecord& device, std::string_view package) {
  std::string arguments = "shell pm path ";
  arguments += package;
  return query(*this, device, arguments, parsePackagePath);
}
