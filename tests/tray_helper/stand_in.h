// What a test and the stand-in taskbar (tray_helper.exe) agree on: the
// stand-in's own top-level window, found by its class among the windows of
// the stand-in's process, and the messages sent to it there.
//
// While it stands, the stand-in is the taskbar of the whole Wine session:
// any process that looks for the taskbar by its class finds it. The test
// therefore marks its clean-up with the two messages below, sent from the
// thread that runs it, so that the stand-in can tell that clean-up's traffic
// from anyone else's, and checks the clean-up's exchange blocks right after
// it, whatever it handles later.
#pragma once

#include <windows.h>

inline constexpr const char* kStandInHolderClass = "StandInHolder";

// Sent just before and just after the clean-up; both return 1.
inline constexpr UINT kCleanUpStarts = WM_APP + 1;
inline constexpr UINT kCleanUpEnded = WM_APP + 2;
