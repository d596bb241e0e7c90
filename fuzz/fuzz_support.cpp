// What the parsers take from the platform beyond themselves, for the native
// fuzzing build: a run-time fault (an index out of range in an Array1) is a
// finding, so it ends the run where the fuzzer sees it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/runtime_fault.h"

[[noreturn]] void runtimeFault(std::string_view what) {
  std::fprintf(stderr, "run-time fault: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}
