// "pm list packages -f".
#include "bridge/package_parsers.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view output(reinterpret_cast<const char*>(data), size);
  Array1<std::string> apkPaths, packageNames;
  int count = parsePackageList(output, apkPaths, packageNames);
  // Every package must add exactly one path and one name, so both lists match the returned count.
  if (count != apkPaths.size() || count != packageNames.size()) __builtin_trap();
  return 0;
}
