/*
 * Runs AdbClient's one-shot device actions: input events, reboots, package management, intents and
 * network setup. Each action is one adb run, built from a fixed argument prefix plus the caller's
 * values. Most actions go through runAction, which turns down an offline device before adb starts.
 * runActionExpecting also requires a mark in the output, and acceptedWithoutUnable judges tcpip
 * and connect by their text. runAndShow sends its outcome, formatted by runReport, to the debugger
 * output instead of returning it.
 */
#include <windows.h>

#include "bridge/adb_client.h"
#include "bridge/local_path_argument.h"
#include "bridge/run_report.h"
#include "platform/text.h"

namespace {

// One action on an online device: true when adb ran and exited with 0. The
// joined output goes to `output` when it is wanted.
bool runAction(AdbClient& adb, const DeviceRecord& device, const std::string& arguments,
               std::string* output = nullptr) {
  // An offline device fails at once, and adb is never started for it.
  if (!device.online) return false;
  return adb.runAdb(device.serial, arguments, output);
}

// An action that also needs `mark` somewhere in its output.
bool runActionExpecting(AdbClient& adb, const DeviceRecord& device, const std::string& arguments,
                        std::string_view mark) {
  std::string output;
  // The mark is searched only after a run that succeeded, because the && stops at a failed run.
  return runAction(adb, device, arguments, &output) && text::contains(output, mark);
}

// adb says "unable" when it could not switch or connect; any other non-empty
// output of a clean exit is taken as done.
bool acceptedWithoutUnable(AdbClient& adb, std::optional<std::string_view> serial,
                           const std::string& arguments) {
  std::string output;
  // Empty output fails even on exit 0. Output with "unable" anywhere in it also fails.
  return adb.runAdb(serial, arguments, &output) && !output.empty() &&
         !text::contains(output, "unable");
}

// Numbers are appended with one blank before each; for example, ("shell input tap", {100, 200})
// gives "shell input tap 100 200".
std::string joined(std::string_view head, std::initializer_list<int> numbers) {
  std::string arguments(head);
  for (int n : numbers) {
    arguments += ' ';
    arguments += text::fromInt(n);
  }
  return arguments;
}

}  // namespace

// Addressed by the device's serial but without the online check that runAction makes, and judged
// by its output.
bool AdbClient::enableTcpip(const DeviceRecord& device) {
  return acceptedWithoutUnable(*this, device.serial, "tcpip " + device.port);
}

bool AdbClient::connectDevice(const DeviceRecord& device) {
  return acceptedWithoutUnable(*this, std::nullopt, "connect " + device.ip + ":" + device.port);
}

bool AdbClient::tap(const DeviceRecord& device, int x, int y) {
  return runAction(*this, device, joined("shell input tap", {x, y}));
}

bool AdbClient::swipe(const DeviceRecord& device, int x1, int y1, int x2, int y2, int duration) {
  return runAction(*this, device, joined("shell input swipe", {x1, y1, x2, y2, duration}));
}

bool AdbClient::sendKeyEvent(const DeviceRecord& device, int code) {
  return runAction(*this, device, joined("shell input keyevent", {code}));
}

bool AdbClient::sendText(const DeviceRecord& device, std::string_view text) {
  return runAction(*this, device, "shell input text " + std::string(text));
}

bool AdbClient::reboot(const DeviceRecord& device) { return runAction(*this, device, "reboot"); }

bool AdbClient::killProcess(const DeviceRecord& device, std::string_view pid) {
  return runAction(*this, device, "shell kill " + std::string(pid));
}

bool AdbClient::remount(const DeviceRecord& device) { return runAction(*this, device, "remount"); }

bool AdbClient::rebootRecovery(const DeviceRecord& device) {
  return runAction(*this, device, "reboot recovery");
}

bool AdbClient::rebootBootloader(const DeviceRecord& device) {
  return runAction(*this, device, "reboot bootloader");
}

bool AdbClient::powerOff(const DeviceRecord& device) {
  return runAction(*this, device, "shell reboot -p");
}

bool AdbClient::installApk(const DeviceRecord& device, std::string_view apkPath) {
  // The -r flag lets the install replace a package already on the device. A clean exit is not
  // enough: the output must contain "Success".
  return runActionExpecting(*this, device, "install -r " + localPathArgument(apkPath), "Success");
}

bool AdbClient::uninstallPackage(const DeviceRecord& device, std::string_view package) {
  return runAction(*this, device, "uninstall " + std::string(package));
}

bool AdbClient::clearPackageData(const DeviceRecord& device, std::string_view package) {
  return runAction(*this, device, "shell pm clear " + std::string(package));
}

bool AdbClient::forceStopPackage(const DeviceRecord& device, std::string_view package) {
  return runAction(*this, device, "shell am force-stop " + std::string(package));
}

void AdbClient::runAndShow(const DeviceRecord& device, std::string_view arguments) {
  if (!device.online) return;
  std::string output, error;
  std::uint32_t exitCode = 0;
  // The return value of runAdb is not checked. exitCode starts at 0, so a run that never fills it
  // is reported with code 0.
  runAdb(device.serial, arguments, &output, nullptr, &error, &exitCode);
  // The windows have no diagnostic text box: the report goes to the debugger's view.
  OutputDebugStringA(runReport(exitCode, output).c_str());
}

void AdbClient::reserved() {}

std::string runReport(std::uint32_t exitCode, std::string_view output) {
  // Builds two labelled lines. The exit code is read as signed, so 0xFFFFFFFF shows as -1; a line
  // break and the raw output follow.
  return "局_返回值： " + text::fromInt(static_cast<std::int32_t>(exitCode)) + "\r\n" +
         "局_返回str： " + "\r\n" + std::string(output);
}

bool AdbClient::dialNumber(const DeviceRecord& device, std::string_view number) {
  // The number is appended to "tel:" to form the data URI. Success needs am's "Starting: Intent"
  // text in the output.
  return runActionExpecting(*this, device,
                            "shell am start -a android.intent.action.CALL -d tel:" + std::string(number),
                            "Starting: Intent");
}

bool AdbClient::openUri(const DeviceRecord& device, std::string_view uri) {
  return runActionExpecting(*this, device,
                            "shell am start -a android.intent.action.VIEW -d " + std::string(uri),
                            "Starting: Intent");
}
