// The regular-expression layer: a pattern from the input, compiled with the
// program's options, run over the rest; every group of every match read.
#include "fuzz/fuzz_input.h"
#include "platform/regex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  std::string_view pattern = in.piece();
  std::string_view subject = in.rest();
  Regex re(pattern);
  if (!re.valid()) return 0;
  for (const RegexMatch& m : re.findAll(subject))
    for (int g = -1; g <= static_cast<int>(m.groups.size()) + 1; ++g) (void)m.group(g);
  return 0;
}
