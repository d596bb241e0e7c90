// The start of every test program: before any test runs, the program puts
// itself into the job that ends whatever it leaves running when it ends.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "tests/support/process_job.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Said, not fatal: the tests still run, and the one that checks the job
  // fails.
  if (!holdChildrenInJob())
    std::fprintf(stderr, "warning: no job for this test program (error %lu): what it starts may outlive it\n",
                 GetLastError());
  return RUN_ALL_TESTS();
}
