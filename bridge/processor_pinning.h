// Keeping the process on one processor.
#pragma once

#include <cstdint>
#include <string>

// The environment variable NUMBER_OF_PROCESSORS, "" when it is not set.
std::string processorCountText();

// The affinity mask for a processor count: the second processor for 2, the
// one at bit (count - 2) mod 32 for 3 or more, 0 (leave it alone) otherwise.
std::uint32_t oneCpuMask(int processorCount);

// Restricts the whole process to the processor oneCpuMask chooses for the
// count in NUMBER_OF_PROCESSORS; with fewer than two it changes nothing.
void pinToOneCpu();
