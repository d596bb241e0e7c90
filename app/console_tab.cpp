#include "app/console_tab.h"

#include <mutex>

#include "app/device_state.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "bridge/adb_client.h"
#include "platform/text.h"

namespace {

constexpr const char* kNoDevice = "无连接设备可调试命令";
constexpr const char* kEmptyCommand = "Error: 请直接输入 命令参数，比如 ：shell getprop ro.build.version.release";

// Touched only on the user-interface thread.
Worker consoleWorker;

// The argument text that a click hands to the worker it starts. One console
// command runs at a time, so one place is enough.
std::mutex pendingMutex;
std::string pendingArguments;

void runConsoleCommand(int deviceIndex) {
  std::string arguments;
  {
    std::lock_guard lock(pendingMutex);
    arguments = std::move(pendingArguments);
  }
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  std::string output, error;
  // A command ended by the user fails like any other that adb did not finish,
  // so what it printed until then is shown as the error text.
  bool ok = adbClient->runAdb(device->serial, arguments, &output, nullptr, &error);
  mainWindow[MainControl::编辑框_命令返回].setText(ok ? output : error);
}

}  // namespace

std::string consoleArguments(std::string_view input) {
  return text::trim(text::replaceAll(input, "adb ", "", true));
}

const Worker& consoleCommandWorker() { return consoleWorker; }

void onRunCommandClicked() {
  if (consoleWorker && !consoleWorker.finished()) {
    consoleWorker.requestStop();
    return;
  }
  ControlRef output = mainWindow[MainControl::编辑框_命令返回];
  if (!hasValidCurrentDevice()) {
    output.setText(kNoDevice);
    return;
  }
  std::string arguments = consoleArguments(mainWindow[MainControl::编辑框_命令].text());
  if (arguments.empty()) {
    output.setText(kEmptyCommand);
    return;
  }
  {
    std::lock_guard lock(pendingMutex);
    pendingArguments = std::move(arguments);
  }
  consoleWorker = startWorker(runConsoleCommand, currentDeviceIndex);
}
