#include "app/program_entry.h"

#include "app/globals.h"
#include "app/rw_lock.h"
#include "app/shutdown.h"
#include "app/splash_window.h"
#include "platform/runtime.h"
#include "platform/ui.h"

int programEntry() {
  startRuntime();  // from here on relative paths start in the program's folder
  createGlobals();
  atProgramEnd(endWorkersAndReleaseGlobals);
  setSystemCleanupAtExit(true);
  initLockModule();
  startUp();
  // When start-up ended with the warning no window is left and this returns at once.
  runMessageLoop();
  return 0;
}
