/*
 * Lists packages and finds an app's launcher activity by running pm, monkey, dumpsys and am
 * through runDeviceQuery. The output of each run goes to the package parsers. findLauncherActivity
 * tries the monkey listing first and falls back to dumpsys when that listing gives no activity for
 * the package. Each monkey listing is also written to a fixed file.
 */
#include "bridge/adb_client.h"
#include "bridge/device_query.h"
#include "bridge/package_parsers.h"
#include "platform/files.h"

namespace {

// Where the probe leaves the latest monkey listing, for whoever wants to read it.
constexpr const char* kProbeOutputFile = "C:\\Users\\Administrator\\Desktop\\main.txt";

int listPackages(AdbClient& client, const DeviceRecord& device, std::string_view arguments,
                 Array1<std::string>& packageNames, Array1<std::string>& apkPaths) {
  std::string output;
  // A failed query gives 0, the same as a device with no packages.
  if (!runDeviceQuery(client, device, arguments, output)) return 0;
  // The parser takes the paths array before the names array, the reverse of this function's
  // parameter order.
  return parsePackageList(output, apkPaths, packageNames);
}

// A file that cannot be written (no such folder, no right) is left alone:
// the probe's result does not depend on it.
void writeProbeOutput(std::string_view output) { writeWholeFile(kProbeOutputFile, toBytes(output)); }

}  // namespace

int AdbClient::listAllPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                               Array1<std::string>& apkPaths) {
  return listPackages(*this, device, "shell pm list packages -f", packageNames, apkPaths);
}

int AdbClient::listSystemPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                                  Array1<std::string>& apkPaths) {
  return listPackages(*this, device, "shell pm list packages -s -f", packageNames, apkPaths);
}

int AdbClient::listThirdPartyPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                                      Array1<std::string>& apkPaths) {
  return listPackages(*this, device, "shell pm list packages -3 -f", packageNames, apkPaths);
}

std::string AdbClient::findLauncherActivityByDumpsys(const DeviceRecord& device, std::string_view package) {
  std::string arguments = "shell dumpsys package ";
  arguments += package;
  std::string output;
  if (!runDeviceQuery(*this, device, arguments, output)) return "";
  return findLauncherActivityInDump(output, package);
}

std::string AdbClient::findLauncherActivity(const DeviceRecord& device, std::string_view package) {
  std::string output;
  if (!runDeviceQuery(*this, device, "shell monkey -c android.intent.category.LAUNCHER -v -v -v 0", output) ||
      output.empty())
    return "";
  // Written before parsing. A write that fails does not change the result.
  writeProbeOutput(output);
  std::optional<std::string> activity = findLauncherActivityInMonkey(output, package);
  if (activity) return *activity;
  // Reached only when the monkey listing yields no activity for the package.
  return findLauncherActivityByDumpsys(device, package);
}

bool AdbClient::startActivity(const DeviceRecord& device, std::string_view package,
                              std::string_view activity) {
  std::string arguments = "shell am start -n ";
  arguments += package;
  arguments += '/';
  arguments += activity;
  std::string output;
  // Success needs both a completed run and activityStarted's acceptance of am's output.
  return runDeviceQuery(*this, device, arguments, output) && activityStarted(output, 0);
}
