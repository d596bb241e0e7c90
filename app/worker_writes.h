// How a worker writes to the main window.
#pragma once

#include <functional>

#include "platform/ui.h"

// Runs `write` on the main window's thread unless the calling worker has been
// asked to stop. The test and the write happen in one turn of that thread,
// and a worker is only ever asked to stop from it, so once the routine that
// stops a worker has returned, none of that worker's writes lands. False when
// nothing was written.
bool writeUnlessStopped(const std::function<void()>& write);
// The same for another window of the program.
bool writeUnlessStopped(const WindowRef& window, const std::function<void()>& write);
