// The launcher activity of a package in "dumpsys package" and the monkey
// listing, and the "am start" verdict. The first piece is the package name,
// which the finders put into their patterns.
#include "bridge/package_parsers.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  unsigned exitCode = in.byte();
  std::string_view package = in.piece();
  std::string_view output = in.rest();
  (void)findLauncherActivityInDump(output, package);
  (void)findLauncherActivityInMonkey(output, package);
  (void)activityStarted(output, exitCode);
  return 0;
}
