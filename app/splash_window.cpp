#include "app/splash_window.h"

#include "app/main_window.h"
#include "app/pictures.h"
#include "app/port_check.h"
#include "bridge/adb_client.h"
#include "bridge/local_processes.h"
#include "bridge/timed_wait.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

void onSplashPictureMouseMove(int, int, int) {}

constexpr ControlDesign kSplashControls[] = {
    {(int)SplashControl::图片框EX1, "图片框EX1", ControlKind::PictureEx, onWindow, 0, 8, 216, 184, nullptr,
     {.mouseMoved = onSplashPictureMouseMove}},
    {(int)SplashControl::标签1, "标签1", ControlKind::Label, onWindow, 0, 0, 0, 0, nullptr,
     {.feedback = onSplashLabelFeedback}},
    {(int)SplashControl::窗口EX1, "窗口EX1", ControlKind::WindowSkin, onWindow, 0, 0, 48, 48, nullptr},
};
static_assert(rowsMatchIds(kSplashControls));

// The splash picture comes from the program's constants, so the table that
// names it is filled in when the program starts.
ControlDesign splashRows[] = {kSplashControls[0], kSplashControls[1], kSplashControls[2]};
const bool splashPictureSet = [] {
  splashRows[0].look.picture = kSplashGif;
  splashRows[0].look.pictureSize = kSplashGifSize;
  return true;
}();

}  // namespace

const WindowDesign SplashWindow{"SplashWindow", "", 50, 50, 557, 425, splashRows, {}, onSplashCreated};
WindowRef splashWindow;

std::string portHolderWarning(std::string_view name, int pid) {
  std::string text = "【 警告 】 Adb服务端口被占用导致冲突请手动关闭指定占用的程序！\r\n 占用端口进程名  ：";
  text += name;
  text += "\r\n 占用端口进程PID：";
  text += text::fromInt(pid);
  return text;
}

int startUp() {
  loadWindow(SplashWindow, LoadMode::Modal, &splashWindow);
  return 0;
}

void onSplashCreated() {
  ControlPlace size = splashWindow.place();
  splashWindow[SplashControl::图片框EX1].move(0, 0, size.width, size.height);
  startThread(startupCheckThread);
}

void startupCheckThread() {
  int pid = 0;
  std::string name;
  bool found = findPortHolder(kAdbServerPort, pid, name);
  if (!found || terminateProcessById(pid)) {
    // A missing adb shows its own error box here and leaves the path empty;
    // the program opens all the same. One that passes for a program but that
    // the system will not start is no better, and is said to be so too.
    if (adbClient->setAdbPath(adbExecutablePath) && !adbClient->startServerIfAdbRuns())
      messageBox(kBadAdbMessage, MB_OK | MB_ICONERROR | MB_TASKMODAL, kBadAdbTitle);
    splashWindow[SplashControl::标签1].raiseFeedback(0, 0);
    return;
  }
  splashWindow.setVisible(false);
  messageBox(portHolderWarning(name, pid), MB_OK | MB_ICONWARNING, kPortHolderWarningTitle);
  splashWindow.destroy();
}

void onSplashLabelFeedback(int, int) { finishStartup(); }

void finishStartup() {
  seedRandom();
  delay(randomBetween(kShortestStartupWaitMs, kLongestStartupWaitMs));
  loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
  splashWindow.destroy();
}
