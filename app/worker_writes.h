// How a worker writes to the main window.
#pragma once

#include <functional>

// Runs `write` on the main window's thread unless the calling worker has been
// asked to stop. The test and the write happen in one turn of that thread,
// and a worker is only ever asked to stop from it, so once the routine that
// stops a worker has returned, none of that worker's writes lands. False when
// nothing was written.
bool writeUnlessStopped(const std::function<void()>& write);
