// The end of the program: its workers first, then its global objects.
#pragma once

// How long the program's end waits for its workers to end.
inline constexpr int kWorkerEndWaitMs = 5000;

// The main window is about to be destroyed: every worker is asked to stop
// (which also ends the adb child each one runs) and open install windows are
// closed, so that their workers can end; nothing waits here. Then the
// window's notification-area icon is removed and, when the system clean-up
// is on, stale notification-area icons are deleted and every adb.exe on the
// computer is ended.
void onMainWindowDestroying();

// The system clean-up reaches beyond this program (other programs' icons,
// every adb.exe). The program turns it on at start; a test that loads the
// main window in a session shared with other tests leaves it off, so that it
// does not end their adb runs.
void setSystemCleanupAtExit(bool on);

// Run at program end: waits up to kWorkerEndWaitMs for the workers, then
// releases the global objects. Should a worker still run by then, the
// objects it may use are left to the end of the process rather than freed
// under it.
void endWorkersAndReleaseGlobals();
