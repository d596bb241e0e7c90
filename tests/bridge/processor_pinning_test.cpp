/*
 * Checks how a processor-count text picks a single-processor affinity mask, and that pinToOneCpu
 * applies that mask to the running process or leaves it unchanged when the count is absent.
 */
#include "bridge/processor_pinning.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/text.h"

namespace {

TEST(ProcessorPinning, MaskForEachProcessorCount) {
  struct Case {
    const char* count;  // NUMBER_OF_PROCESSORS as it may read
    std::uint32_t mask;
  } cases[] = {
      {"", 0},          {"1", 0},   {"abc", 0},         {"0", 0},  {"-3", 0},
      {"2", 2},         {"3", 2},   {"4", 4},           {"8", 0x40}, {" 4x", 4},
      {"33", 0x80000000u}, {"34", 1},
  };
  // Counts below two, negative counts, letters and the blank string all expect mask 0. The " 4x"
  // row expects text::toInt to skip the blank and stop at the letter, so it gives the mask of "4".
  for (const Case& c : cases) EXPECT_EQ(oneCpuMask(text::toInt(c.count)), c.mask) << c.count;
}

TEST(ProcessorPinning, PinsTheProcessToTheChosenProcessor) {
  DWORD_PTR processMask = 0, systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));

  SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", nullptr);
  EXPECT_EQ(processorCountText(), "");
  pinToOneCpu();
  DWORD_PTR now = 0, sys = 0;
  GetProcessAffinityMask(GetCurrentProcess(), &now, &sys);
  EXPECT_EQ(now, processMask);

  // A count of 2 expects processor 1's bit, so the rest of the test needs that processor to exist.
  if (!(systemMask & 2)) GTEST_SKIP() << "this machine has a single processor";
  SetEnvironmentVariableA("NUMBER_OF_PROCESSORS", "2");
  EXPECT_EQ(processorCountText(), "2");
  pinToOneCpu();
  GetProcessAffinityMask(GetCurrentProcess(), &now, &sys);
  EXPECT_EQ(now, DWORD_PTR{2});
  // Restores the mask read at the start, so later tests in this process do not run pinned.
  SetProcessAffinityMask(GetCurrentProcess(), processMask);
}

}  // namespace
