// The processes running on this computer, and ending one of them.
#pragma once

#include <string>

#include "platform/array1.h"

// Lists every process in the order the system walks them: names (the bare
// executable file names) and ids, entry i of both belonging together. Each
// array given is emptied first. 0, with both untouched, when the system gives
// no process snapshot.
int listLocalProcesses(Array1<std::string>* names = nullptr, Array1<int>* ids = nullptr);

// Ends the process with exit code 0; false when it cannot be opened or ended.
bool terminateProcessById(int id);
