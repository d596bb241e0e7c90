// The splash window and the first seconds of the program: while the splash
// shows, a worker frees the adb server's port, sets the adb path and starts
// the server, then hands over to the user-interface thread, which opens the
// main window.
#pragma once

#include <string>
#include <string_view>

#include "app/main_window.h"
#include "platform/ui.h"

enum class SplashControl { 图片框EX1, 标签1, 窗口EX1 };

extern const WindowDesign SplashWindow;
extern WindowRef splashWindow;

inline constexpr const char* adbExecutablePath = ".\\adbTool\\adb.exe";
inline constexpr int kAdbServerPort = 5037;
inline constexpr int kShortestStartupWaitMs = 200;
inline constexpr int kLongestStartupWaitMs = 3000;

// Loads the splash window modally; returns 0 once it has been destroyed.
int startUp();
void onSplashCreated();
void startupCheckThread();
void onSplashLabelFeedback(int a, int b);
void finishStartup();

// The warning shown when the port's holder cannot be terminated.
std::string portHolderWarning(std::string_view name, int pid);
inline constexpr const char* kPortHolderWarningTitle = kProgramBoxTitle;
