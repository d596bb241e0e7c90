/*
 * Runs programEntry, ends the runtime, then returns its code.
 */
#include <windows.h>

#include "app/program_entry.h"
#include "platform/runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int code = programEntry();
  endProgram();
  return code;
}
