/*
 * Reads the processor count from the environment and pins the whole process to one processor
 * chosen from it, leaving affinity alone when the count is missing, unreadable or below two.
 */
#include "bridge/processor_pinning.h"

#include <windows.h>

#include "platform/text.h"

std::string processorCountText() {
  char value[64];
  DWORD n = GetEnvironmentVariableA("NUMBER_OF_PROCESSORS", value, sizeof value);
  if (n == 0) return "";
  if (n < sizeof value) return std::string(value, n);
  // The buffer was too small, so n is the size needed including the terminator; a second read that
  // does not fit in n gives "".
  std::string big(n, '\0');
  DWORD got = GetEnvironmentVariableA("NUMBER_OF_PROCESSORS", big.data(), n);
  big.resize(got < n ? got : 0);
  return big;
}

std::uint32_t oneCpuMask(int processorCount) {
  if (processorCount < 2) return 0;
  if (processorCount == 2) return 2;
  // For example 4 processors give bit 2 (mask 4), 34 give bit 0 (mask 1).
  return std::uint32_t{1} << ((processorCount - 2) % 32);
}

void pinToOneCpu() {
  std::uint32_t mask = oneCpuMask(text::toInt(processorCountText()));
  if (mask != 0) SetProcessAffinityMask(GetCurrentProcess(), mask);
}
