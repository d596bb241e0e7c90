// The processes running on this computer, and ending one of them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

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

// Whether a process may be ended at all: never this program's own process,
// nor the system's idle (0) and System (4) processes.
bool mayEndProcess(int id);

// Ends the process with exit code 0; false when it may not be ended (see
// mayEndProcess), cannot be opened or cannot be ended.
bool terminateProcessById(int id);

// As terminateProcessById, but only while the executable file name of the
// process, read in UTF-16 from the process once it is open, is exactly
// exeName. The id may come from a listing taken a moment before and belong
// to another program by now, and a listed name is in the ANSI code page, in
// which a name the code page lacks can read as a name it is not.
bool terminateProcessNamed(int id, std::wstring_view exeName);

// Whether the file-name part of an image path (after its last backslash or
// slash) is exactly exeName, case included.
bool imageFileNameIs(std::wstring_view imagePath, std::wstring_view exeName);
