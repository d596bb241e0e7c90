// The start of every test program: before any test runs, the program puts
// itself into the job that ends whatever it leaves running when it ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "tests/support/process_job.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Said, not fatal: the tests still run, and the one that checks the job
  // fails.
  if (!holdChildrenInJob())
    std::fprintf(stderr, "warning: no job for this test program (error %lu): what it starts may outlive it\n",
                 GetLastError());
  const int result = RUN_ALL_TESTS();
  // Not a return: under Wine a process that returns tells the server it has
  // ended and only then runs its Unix side's exit handlers, and the server
  // kills a process still busy with them a second later, so a test that
  // passed would die by SIGKILL wherever that exit is slow (the emulated
  // suite, a loaded host). Ending the process ends it at once. The job still
  // closes with the process and ends whatever the tests left running.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
