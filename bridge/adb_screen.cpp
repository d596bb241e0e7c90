#include <windows.h>

#include "bridge/adb_client.h"
#include "bridge/local_path_argument.h"
#include "bridge/screenshot_repair.h"
#include "bridge/timed_wait.h"
#include "platform/byte_buffer.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace {

// adb reports a finished pull as "[100%]" on a console; through a pipe,
// current releases print only the summary ("<path>: 1 file pulled, 0 skipped. ...").
bool pullCompleted(std::string_view output) {
  return text::contains(output, "[100%]") || text::contains(output, ": 1 file pulled");
}

}  // namespace

Bytes AdbClient::captureScreenPng(const DeviceRecord& device) {
  if (!device.online) return {};
  Bytes output;
  runAdb(device.serial, "shell screencap -p", nullptr, &output);
  return repairScreenshot(std::move(output));
}

bool AdbClient::captureScreenToFile(const DeviceRecord& device, std::string* path, bool pull,
                                    Bytes* bytes) {
  if (!device.online) return false;
  std::string trimmed = text::trim(path ? std::string_view(*path) : std::string_view());
  std::string readBackPath, pullTarget;
  if (!trimmed.empty()) {
    readBackPath = trimmed;
    pullTarget = text::replaceAll(trimmed, "\\", "/");
  } else {
    if (!fileExists(".\\screenshot")) CreateDirectoryA(".\\screenshot", nullptr);
    readBackPath = ".\\screenshot\\adb-screenshot.png";
    // A command line is code page 936 text: a program folder with characters
    // that code page lacks cannot be named in it, so adb gets the path relative
    // to the current directory it starts in, the one the read-back uses.
    pullTarget = programDirectoryFitsCodePage()
                     ? text::replaceAll(programDirectory() + "\\screenshot\\adb-screenshot.png", "\\", "/")
                     : "./screenshot/adb-screenshot.png";
  }
  if (path) *path = pullTarget;

  std::string output;
  std::uint32_t exitCode = 0;
  if (!runAdb(device.serial, "shell /system/bin/screencap -p /sdcard/screenshot.png", &output,
              nullptr, nullptr, &exitCode) ||
      exitCode != 0)
    return false;
  delay(20);
  if (!pull) return true;

  output.clear();
  if (!runAdb(device.serial, "pull /sdcard/screenshot.png " + localPathArgument(pullTarget), &output,
              nullptr, nullptr, &exitCode))
    return false;
  if (!pullCompleted(output)) return false;
  Bytes content = readWholeFile(readBackPath);
  if (bytes) *bytes = std::move(content);
  return true;
}
