// The processes running on this computer, and ending one of them.
#pragma once

#include <windows.h>

#include <string>

#include "platform/array1.h"

// Lists every process in the order the system walks them: names (the bare
// executable file names) and ids, entry i of both belonging together. Each
// array given is emptied first. A snapshot can fail for a moment (while a
// process loads its modules), so a failed one is taken again a few times; 0,
// with both untouched, when none succeeds.
int listLocalProcesses(Array1<std::string>* names = nullptr, Array1<int>* ids = nullptr);

// How a process snapshot is taken (CreateToolhelp32Snapshot unless replaced;
// tests replace it to make attempts fail). Returns the one it replaces.
using ProcessSnapshotSource = HANDLE (*)();
ProcessSnapshotSource setProcessSnapshotSource(ProcessSnapshotSource source);

// Ends the process with exit code 0; false when it cannot be opened or ended.
bool terminateProcessById(int id);
