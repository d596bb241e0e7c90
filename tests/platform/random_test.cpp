/*
 * Tests that randomBetween stays within its inclusive bounds, including reversed ones, and that
 * seeding repeats the same sequence.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, StaysWithinBothBoundsAndReachesThem) {
  seedRandom(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = randomBetween(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  // All four values from 3 to 6 turn up, so both bounds can be drawn.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(randomBetween(5, 5), 5);
  // Bounds given in reverse order still give a value between them.
  int r = randomBetween(10, 2);
  EXPECT_TRUE(r >= 2 && r <= 10);
}

TEST(Random, SameSeedGivesTheSameSequence) {
  seedRandom(31);
  int a = randomBetween(0, 1000000), b = randomBetween(0, 1000000);
  seedRandom(31);
  EXPECT_EQ(randomBetween(0, 1000000), a);
  EXPECT_EQ(randomBetween(0, 1000000), b);
}
