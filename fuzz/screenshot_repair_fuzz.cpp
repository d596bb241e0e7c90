// The line-end repair of a screenshot read through a terminal.
#include "bridge/screenshot_repair.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes output(data, data + size);
  Bytes repaired = repairScreenshot(std::move(output));
  if (repaired.size() > size) __builtin_trap();
  return 0;
}
