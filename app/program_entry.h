// The program's entry, called once the process has started.
#pragma once

// Returns 0 after the last window is gone; the caller then runs endProgram,
// which releases the global objects.
int programEntry();
