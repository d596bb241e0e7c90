// Installing an APK on the selected device: a worker lets the user pick the
// file (the device poll pauses while the dialog is open), then opens the
// install progress window modally on that same worker. The window's creation
// starts a second worker that runs adb's install and shows the download
// percentage and the outcome in the window, which stays open until the user
// closes it. Closing it during the wait before adb starts cancels the
// install; once adb runs, closing it leaves adb to finish and drops the
// window's later texts.
//
// Each window keeps its own copy of its command line, so a second install
// chosen while a first window is open never changes what the first one runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/device_types.h"
#include "platform/bytes.h"
#include "platform/ui.h"

enum class InstallControl { 标签EX1, 标签EX2, 进度条EX1, 窗口EX1 };

extern const WindowDesign InstallProgressWindow;

inline constexpr const char* kInstallDialogTitleSuffix = "  [apk 安装]";
inline constexpr const char* kApkFilter = "apk (*.apk)|*.apk";
inline constexpr const char* kInstallWaiting = "等待安装 ...";
inline constexpr int kInstallStartDelayMs = 2000;

// Click of 按钮EX8 ("安装app"): starts chooseApkThread and returns.
void onInstallClicked();
// The chooser worker: the dialog, then the window; ends when it is closed.
void chooseApkThread();
// Sets installCommandLine for this device and path, then loads the window
// modally on the calling thread; returns once the window has been closed.
void startApkInstall(const DeviceRecord& device, std::string_view apkPath);
// ".\adbTool\adb.exe -s " + serial + " install -r " + the path, the path in
// double quotes when it holds a blank, so that it stays one argument.
std::string installCommandLineFor(std::string_view serial, std::string_view apkPath);
void onInstallWindowCreated();

// The text after the last `separator` that lies wholly before byte position
// `start` (1-based; 0 or less: the whole text); "" when there is none.
std::string textAfterLastSeparator(std::string_view text, std::string_view separator, int start = 0,
                                   bool ignoreCase = false);

// The install worker of the window numbered windowId: waits, then runs that
// window's command line unless the window was closed meanwhile.
void installThread(int windowId);

// Runs commandLine as runProcessCaptured does (same outputs and result) and
// shows its progress in `window`: each read's "[ nn%]" moves the bar and the
// status, and the end shows whether adb printed "Success". When adb cannot be
// started, the window keeps its waiting text.
bool runInstallWithProgress(const WindowRef& window, std::string_view commandLine,
                            std::string* stdoutText = nullptr, Bytes* stdoutBytes = nullptr,
                            std::string* errorText = nullptr, std::uint32_t* exitCode = nullptr);

// The status a read's bytes give: the percentage text p and its value n
// (n <= 0 when the read changes nothing).
struct InstallProgress {
  std::string text;
  int value = 0;
};
InstallProgress progressInRead(std::string_view bytes);

// Asks every open install window (and an open APK dialog) to close; run when
// the main window goes, so that the chooser workers end.
void closeInstallWindows();
