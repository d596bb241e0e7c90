// Process-wide services of the run time: start-up, the end of the program,
// message boxes.
#pragma once

#include <string>
#include <string_view>

// Sets the current directory to the program's folder, reports unhandled
// crashes as run-time faults, and prepares the window layer.
void startRuntime();

// The folder of the running program, without a trailing backslash. A user's
// folder may hold characters that code page 936 lacks: paths to open are
// taken from the wide form (or relative to the current directory, which
// startRuntime sets from it); the code-page-936 form is for texts and command
// lines, and only exact when programDirectoryFitsCodePage().
std::wstring programDirectoryWide();
std::string programDirectory();
bool programDirectoryFitsCodePage();
// The current directory, without a trailing backslash unless it is a drive's root.
std::wstring currentDirectoryWide();

// Routines that endProgram runs, in the order registered.
void atProgramEnd(void (*routine)());
// Shutdown begins: control property calls are dropped from now on; then the
// registered routines run. Runs them once.
void endProgram();
bool shutdownBegun();

// A task-modal message box; returns the button pressed.
int messageBox(std::string_view text, unsigned flags, std::string_view title);
