// Loading the main window for tests of its tabs, which fill devices
// themselves: the device poller that the window starts is ended at once, so
// that it neither lists devices through the test's fake adb nor merges its
// listing into the devices a test has set up.
#pragma once

#include "app/main_window.h"
#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/support/wait.h"

inline bool loadMainWindowWithoutPoller() {
  loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
  return stopAllWorkers(kEventWaitMs);
}
