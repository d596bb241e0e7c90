#include "app/install_window.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <set>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/rw_lock.h"
#include "app/worker_writes.h"
#include "bridge/common_routines.h"
#include "bridge/file_dialogs.h"
#include "bridge/local_path_argument.h"
#include "bridge/process_runner.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/workers.h"

namespace {

constexpr ControlDesign kInstallControls[] = {
    {(int)InstallControl::标签EX1, "标签EX1", ControlKind::LabelEx, onWindow, 0, 134, 384, 40, "", {},
     {.centred = true}},
    {(int)InstallControl::标签EX2, "标签EX2", ControlKind::LabelEx, onWindow, 94, 208, 200, 21, kInstallWaiting, {},
     {.centred = true}},
    {(int)InstallControl::进度条EX1, "进度条EX1", ControlKind::ProgressBar, onWindow, 8, 232, 364, 10, nullptr},
    {(int)InstallControl::窗口EX1, "窗口EX1", ControlKind::WindowSkin, onWindow, 0, 0, 48, 48, nullptr},
};
static_assert(rowsMatchIds(kInstallControls));

constexpr SkinDesign kInstallSkin{.showTitle = true, .closeButton = true};

// What an open window runs, kept per window so that a later choice cannot
// change it.
struct OpenInstall {
  std::string commandLine;
};

std::mutex openMutex;
std::map<int, OpenInstall> openWindows;  // by window number
std::set<DWORD> dialogThreads;           // chooser threads whose dialog is open

// Handed from startApkInstall to the created event, which runs on the same
// thread inside the window's load.
struct PendingInstall {
  std::string commandLine;
  std::string fileName;
  const WindowRef* window;
};
thread_local PendingInstall* pending = nullptr;

void setPollPaused(int value) {
  bool locked = writeLock(deviceLock);
  pollPaused = value;
  if (locked) unlock(deviceLock);
}

BOOL CALLBACK cancelDialog(HWND window, LPARAM) {
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  if (std::string_view(cls) == "#32770") PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return TRUE;
}

}  // namespace

const WindowDesign InstallProgressWindow{"InstallProgressWindow", "Apk 安装器", 50, 50, 380, 250, kInstallControls,
                                         {}, onInstallWindowCreated, nullptr, nullptr, kInstallSkin};

void onInstallClicked() { startWorker(chooseApkThread); }

void chooseApkThread() {
  // The record is taken once: the poller may replace entries meanwhile.
  DevicePtr device = deviceAt(currentDeviceIndex);
  if (!device || !device->online) return;

  setPollPaused(1);
  {
    std::lock_guard lock(openMutex);
    dialogThreads.insert(GetCurrentThreadId());
  }
  std::string path;
  if (!stopRequested())
    path = openFileDialog(nullptr, std::nullopt, mainWindow.caption() + kInstallDialogTitleSuffix, kApkFilter);
  {
    std::lock_guard lock(openMutex);
    dialogThreads.erase(GetCurrentThreadId());
  }
  setPollPaused(0);

  if (path.empty() || stopRequested()) return;
  startApkInstall(*device, path);
}

std::string installCommandLineFor(std::string_view serial, std::string_view apkPath) {
  std::string line = ".\\adbTool\\adb.exe -s ";
  line += serial;
  line += " install -r ";
  line += localPathArgument(apkPath);
  return line;
}

void startApkInstall(const DeviceRecord& device, std::string_view apkPath) {
  std::string line = installCommandLineFor(device.serial, apkPath);
  {
    std::lock_guard lock(openMutex);
    if (!installCommandLine) installCommandLine = new std::string();
    *installCommandLine = line;
  }
  if (stopRequested() || shutdownBegun()) return;
  WindowRef window;
  // The name comes from the path itself, so a quoted path shows no quote.
  PendingInstall handover{line, textAfterLastSeparator(apkPath, "\\"), &window};
  pending = &handover;
  loadWindow(InstallProgressWindow, LoadMode::Modal, &window);
  pending = nullptr;
  std::lock_guard lock(openMutex);
  openWindows.erase(window.id());
}

void onInstallWindowCreated() {
  if (!pending) return;
  const WindowRef& window = *pending->window;
  window[InstallControl::标签EX1].setText(pending->fileName);
  {
    std::lock_guard lock(openMutex);
    // A window opened while the program ends closes at once and runs nothing.
    if (stopRequested()) {
      window.destroy();
      return;
    }
    openWindows[window.id()] = OpenInstall{pending->commandLine};
  }
  startWorker(installThread, window.id());
}

std::string textAfterLastSeparator(std::string_view text, std::string_view separator, int start, bool ignoreCase) {
  if (separator.empty()) return "";
  int limit = start > 0 ? start : static_cast<int>(text.size()) + 1;
  int sepLength = static_cast<int>(separator.size());
  int last = -1;
  for (int at = text::find(text, separator, 1, ignoreCase); at != -1 && at + sepLength <= limit;
       at = text::find(text, separator, at + 1, ignoreCase))
    last = at;
  if (last == -1) return "";
  return std::string(text.substr(static_cast<size_t>(last - 1 + sepLength)));
}

void installThread(int windowId) {
  if (!sleepUnlessStopped(kInstallStartDelayMs)) return;
  std::string line;
  {
    std::lock_guard lock(openMutex);
    // A window closed during the wait cancels its install. It counts as
    // closed from its destruction on, which comes before its loader (a
    // thread that may not have run since) forgets it.
    auto it = openWindows.find(windowId);
    if (it == openWindows.end() || !WindowRef(windowId).exists()) return;
    line = it->second.commandLine;
  }
  runInstallWithProgress(WindowRef(windowId), line);
}

InstallProgress progressInRead(std::string_view bytes) {
  InstallProgress p;
  p.text = text::trim(textBetween(text::upToZero(bytes), "[", "%]"));
  p.value = text::toInt(p.text);
  return p;
}

bool runInstallWithProgress(const WindowRef& window, std::string_view commandLine, std::string* stdoutText,
                            Bytes* stdoutBytes, std::string* errorText, std::uint32_t* exitCode) {
  // Every write is dropped once this worker is asked to stop (the program is
  // ending) or the window has gone.
  std::string output;
  ReadObserver eachRead = [&](std::string_view bytes) {
    output.append(bytes);
    InstallProgress p = progressInRead(bytes);
    if (p.value <= 0) return;
    writeUnlessStopped(window, [&] {
      window[InstallControl::进度条EX1].setPosition(p.value);
      window[InstallControl::标签EX2].setText("已下载：" + p.text + "%");
      if (p.value == 100) window[InstallControl::标签EX2].setText("正在安装 ...");
    });
  };

  std::string outText, errText;
  Bytes outBytes;
  std::uint32_t code = 0;
  bool ok = runProcessCaptured(commandLine, &outText, &outBytes, &errText, &code, nullptr, &eachRead);
  // Exit code 0 always gives true, so false with the code untouched means adb never ran.
  bool ran = ok || code != 0;
  if (!ran) return false;

  bool success = text::contains(text::upToZero(output), "Success");
  writeUnlessStopped(window, [&] { window[InstallControl::标签EX2].setText(success ? "安装完成" : "安装失败"); });

  if (exitCode) *exitCode = code;
  if (ok) {
    if (stdoutText) *stdoutText = outText;
    if (stdoutBytes) *stdoutBytes = outBytes;
  } else if (errorText) {
    *errorText = errText;
  }
  return ok;
}

void closeInstallWindows() {
  std::lock_guard lock(openMutex);
  for (const auto& [id, install] : openWindows) WindowRef(id).destroy();
  for (DWORD thread : dialogThreads) EnumThreadWindows(thread, cancelDialog, 0);
}
