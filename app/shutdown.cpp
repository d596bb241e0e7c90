/*
 * Window destruction stops workers, closes install windows and removes the tray icon, adding
 * system cleanup when enabled; at program end, globals are released only once the workers end.
 */
#include "app/shutdown.h"

#include <atomic>

#include "app/adb_service.h"
#include "app/globals.h"
#include "app/install_window.h"
#include "app/main_window.h"
#include "app/tray_cleanup.h"
#include "platform/workers.h"

namespace {
std::atomic<bool> systemCleanup{false};
}

void setSystemCleanupAtExit(bool on) { systemCleanup = on; }

void onMainWindowDestroying() {
  stopAllWorkers(0);
  closeInstallWindows();
  // Bytes that are no icon, with an empty tip, remove the icon.
  mainWindow.setTrayIcon(Bytes{0}, "");
  if (!systemCleanup) return;
  cleanNotificationArea();
  killAllAdbProcesses();
}

void endWorkersAndReleaseGlobals() {
  // When stopAllWorkers returns false, the globals are left unreleased.
  if (stopAllWorkers(kWorkerEndWaitMs)) destroyGlobals();
}
