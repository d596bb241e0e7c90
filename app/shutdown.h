// The end of the program: its workers first, then its global objects.
#pragma once

// How long the program's end waits for its workers to end.
inline constexpr int kWorkerEndWaitMs = 5000;

// The main window is about to be destroyed: every worker is asked to stop,
// which also ends the adb child each one runs. Nothing waits here.
void onMainWindowDestroying();

// Run at program end: waits up to kWorkerEndWaitMs for the workers, then
// releases the global objects. Should a worker still run by then, the
// objects it may use are left to the end of the process rather than freed
// under it.
void endWorkersAndReleaseGlobals();
