#include "app/shutdown.h"

#include "app/globals.h"
#include "platform/workers.h"

void onMainWindowDestroying() { stopAllWorkers(0); }

void endWorkersAndReleaseGlobals() {
  if (stopAllWorkers(kWorkerEndWaitMs)) destroyGlobals();
}
