/*
 * The one-argument overload only forwards to the window overload with mainWindow.
 */
#include "app/worker_writes.h"

#include "app/main_window.h"
#include "platform/workers.h"

bool writeUnlessStopped(const std::function<void()>& write) { return writeUnlessStopped(mainWindow, write); }

bool writeUnlessStopped(const WindowRef& window, const std::function<void()>& write) {
  // Taken here on the worker's own thread, because the lambda below runs on the window's thread.
  Worker self = currentWorker();
  bool written = false;
  window.runOnThread([&] {
    if (self.stopRequested()) return;
    write();
    written = true;
  });
  return written;
}
