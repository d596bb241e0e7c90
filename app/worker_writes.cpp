#include "app/worker_writes.h"

#include "app/main_window.h"
#include "platform/workers.h"

bool writeUnlessStopped(const std::function<void()>& write) {
  Worker self = currentWorker();
  bool written = false;
  mainWindow.runOnThread([&] {
    if (self.stopRequested()) return;
    write();
    written = true;
  });
  return written;
}
