// The transforms' arithmetic on plain numbers: sorting, packing, grey levels,
// edge tests, bilinear mixing and the sizes of a freely turned picture.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "picture/bitmap_image.h"
#include "picture/pixel_rules.h"
#include "platform/random.h"

namespace {

// Builds the Array1 by appending each value in order.
Array1<int> arrayOf(const std::vector<int>& values) {
  Array1<int> a;
  for (int v : values) a.append(v);
  return a;
}

// Copies back through the begin and end iterators so the results can be compared with std::vector.
std::vector<int> contents(const Array1<int>& a) { return std::vector<int>(a.begin(), a.end()); }

// Red in the low byte, then green, then blue, the same layout BitmapImage::rgb produces below.
int colour(int r, int g, int b) { return r | (g << 8) | (b << 16); }

}  // namespace

TEST(TransformArithmetic, QuickSortOrdersBothWays) {
  struct Case {
    std::vector<int> input;
    bool ascending;
    std::vector<int> expected;
  } cases[] = {
      {{3, 1, 2}, true, {1, 2, 3}},
      {{3, 1, 2}, false, {3, 2, 1}},
      {{7}, true, {7}},
      {{5, 5, 5, 5}, true, {5, 5, 5, 5}},
      {{2, 1}, true, {1, 2}},
      {{1, 2}, false, {2, 1}},
      {{INT_MIN, INT_MAX, 0, -1, 1}, true, {INT_MIN, -1, 0, 1, INT_MAX}},
      {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2, 3},
       false,
       {9, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0}},
  };
  // The case with INT_MIN and INT_MAX checks that the ordering holds across the whole int range.
  for (const Case& c : cases) {
    Array1<int> values = arrayOf(c.input);
    BitmapImage::quickSort(values, c.ascending);
    EXPECT_EQ(contents(values), c.expected);
  }
}

TEST(TransformArithmetic, QuickSortSortsLargeRandomArrays) {
  // A fixed seed makes the 5000 inputs the same on every run.
  seedRandom(7u);
  std::vector<int> input;
  for (int i = 0; i < 5000; ++i) input.push_back(randomBetween(-1000, 1000));
  Array1<int> values = arrayOf(input);
  // With no direction given the sort is ascending, as the std::sort reference shows.
  BitmapImage::quickSort(values);
  std::vector<int> expected = input;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents(values), expected);
}

TEST(TransformArithmetic, QuickSortSeedsTheSharedGeneratorWith31) {
  // An empty array leaves the generator alone.
  seedRandom(5u);
  // This is the first draw after seed 5, which the empty sort must leave in place.
  int undisturbed = randomBetween(1, 1000000);
  seedRandom(5u);
  Array1<int> empty;
  BitmapImage::quickSort(empty);
  EXPECT_EQ(randomBetween(1, 1000000), undisturbed);

  // Every call starts from seed 31, so the same input leaves the same state.
  Array1<int> first = arrayOf({4, 9, 1, 7, 3, 8, 2, 6, 5});
  BitmapImage::quickSort(first);
  // This draw shows where the generator stood after the first sort. The second sort of the same
  // input must leave it in the same place.
  int afterFirst = randomBetween(1, 1000000);
  Array1<int> second = arrayOf({4, 9, 1, 7, 3, 8, 2, 6, 5});
  BitmapImage::quickSort(second);
  EXPECT_EQ(randomBetween(1, 1000000), afterFirst);

  // A single element draws nothing after the seed.
  Array1<int> single = arrayOf({42});
  BitmapImage::quickSort(single);
  int afterSingle = randomBetween(1, 1000000);
  // After a one-element sort the next draw equals the first draw after seed 31, so the sort seeded
  // the generator but drew nothing from it.
  seedRandom(31u);
  EXPECT_EQ(randomBetween(1, 1000000), afterSingle);
}

TEST(TransformArithmetic, ValuesTakenAfterSorting) {
  struct Case {
    std::vector<int> input;
    int max, min, median;
  } cases[] = {
      {{9, 1, 8, 2, 7, 3, 6, 4, 5}, 9, 1, 5},
      {{40, 10, 30, 20}, 40, 10, 20},
      {{-3}, -3, -3, -3},
  };
  for (const Case& c : cases) {
    Array1<int> a = arrayOf(c.input), b = arrayOf(c.input), m = arrayOf(c.input);
    // Separate copies are used because each call sorts its array in place.
    EXPECT_EQ(BitmapImage::maxAfterSort(a), c.max);
    EXPECT_EQ(BitmapImage::minAfterSort(b), c.min);
    // With four values the median is 20, the lower of the two middle values, as the case shows.
    EXPECT_EQ(BitmapImage::medianAfterSort(m), c.median);
    EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
  }
}

TEST(TransformArithmetic, PackingAndSwapping) {
  // No channel is masked. Red 256 sets bit 8, the same bit as green 1, which gives 256.
  EXPECT_EQ(BitmapImage::rgb(0x78, 0x56, 0x34), 0x345678);
  EXPECT_EQ(BitmapImage::rgb(256, 0, 0), 256);  // spills into green
  EXPECT_EQ(BitmapImage::rgb(0, 0, 0x1FF), static_cast<int>(0x01FF0000));
  // Far outside any channel: no overflow, the bits simply combine.
  EXPECT_EQ(BitmapImage::rgb(INT_MAX, INT_MAX, INT_MAX), -1);
  // A red of -1 already has every bit set, so the result is -1.
  EXPECT_EQ(BitmapImage::rgb(-1, 0, 0), -1);
  int a = 1, b = 2;
  BitmapImage::swapInts(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  // XOR with 0xFFFFFF inverts each channel: 10 becomes 245, 200 becomes 55 and 30 becomes 225.
  EXPECT_EQ(BitmapImage::xorInts(colour(10, 200, 30), 0xFFFFFF), colour(245, 55, 225));
}

TEST(TransformArithmetic, GreyLevels) {
  using namespace pixel_rules;
  EXPECT_EQ(lumaGrey(colour(128, 128, 128)), 127);  // the sum falls just short of 128
  EXPECT_EQ(lumaGrey(colour(255, 255, 255)), 255);
  EXPECT_EQ(lumaGrey(colour(100, 100, 100)), 100);
  // These three cases fit red and green taking the given weights and blue taking 1 minus both.
  EXPECT_EQ(weightedGrey(colour(10, 20, 30), 1, 0), 10);
  EXPECT_EQ(weightedGrey(colour(10, 20, 30), 0, 0), 30);
  EXPECT_EQ(weightedGrey(colour(10, 20, 30), 0, 1), 20);
  EXPECT_EQ(weightedGrey(colour(255, 0, 0), 2, 0), 510);  // not clamped
  // (10 + 20 + 31) / 3 is 61 / 3, which truncates to 20.
  EXPECT_EQ(averageGrey(colour(10, 20, 31)), 20);
  EXPECT_EQ(maxGrey(colour(10, 200, 30)), 200);
  EXPECT_EQ(minGrey(colour(10, 200, 30)), 10);
}

TEST(TransformArithmetic, GreyOutsideTheIntegerRangeIsHeld) {
  using namespace pixel_rules;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN grey becomes 0, and results beyond the int range are held at INT_MAX or INT_MIN.
  EXPECT_EQ(weightedGrey(colour(10, 20, 30), nan, 0), 0);
  EXPECT_EQ(weightedGrey(colour(10, 20, 0), 1e300, 0), INT_MAX);
  EXPECT_EQ(weightedGrey(colour(10, 20, 0), -1e300, 0), INT_MIN);
  EXPECT_EQ(weightedGrey(colour(255, 255, 255), inf, -inf), 0);  // inf - inf is no number
  EXPECT_EQ(truncateGrey(2147483647.9), INT_MAX);
  EXPECT_EQ(truncateGrey(-2147483648.9), INT_MIN);
  // Truncation is toward zero, so -7.9 gives -7 and not -8.
  EXPECT_EQ(truncateGrey(-7.9), -7);
}

TEST(TransformArithmetic, ChannelMidpointTruncates) {
  // Each channel is (a + b) / 2, truncated: (10 + 11) / 2 is 10.
  EXPECT_EQ(pixel_rules::channelMidpoint(colour(10, 20, 30), colour(11, 21, 31)), colour(10, 20, 30));
  EXPECT_EQ(pixel_rules::channelMidpoint(colour(200, 100, 50), 0), colour(100, 50, 25));
  EXPECT_EQ(pixel_rules::channelMidpoint(0xFFFFFF, 0xFFFFFF), 0xFFFFFF);
}

TEST(TransformArithmetic, CrossWindowThreshold) {
  using pixel_rules::crossWindowIsFlat;
  struct Case {
    int p1, p2, p3, p4;
    bool flat;
  } cases[] = {
      {5, 5, 5, 5, true},
      {0xFFFFFF, 0, 0, 0, false},  // e1 = 4095, m = 63
      {0, 0, 0, 0xFFFFFF, true},   // a rise is no edge
      {840 * 840, 840 * 840, 0, 0, true},   // e1 + e2 = 1680: m = 40
      {841 * 841, 840 * 840, 0, 0, false},  // e1 + e2 = 1681: m = 41
  };
  // The last two cases sit either side of the threshold, where m = 40 is flat and m = 41 is an
  // edge.
  for (const Case& c : cases) EXPECT_EQ(crossWindowIsFlat(c.p1, c.p2, c.p3, c.p4), c.flat) << c.p1;
}

TEST(TransformArithmetic, GradientThreshold) {
  int flatArea[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
  EXPECT_TRUE(pixel_rules::gradientIsFlat(flatArea));
  // A white upper row against black: m = 4 x 0xFFFFFF, whose low bytes are FC FF FF.
  int whiteAbove[3][3] = {{0xFFFFFF, 0, 0}, {0xFFFFFF, 0, 0}, {0xFFFFFF, 0, 0}};
  EXPECT_FALSE(pixel_rules::gradientIsFlat(whiteAbove));
  // Red differences alone never reach the blue byte.
  int redLeft[3][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};
  EXPECT_TRUE(pixel_rules::gradientIsFlat(redLeft));
}

TEST(TransformArithmetic, BilinearMixing) {
  using pixel_rules::bilinearColour;
  // At the middle the four colours are averaged: (0 + 100 + 200 + 100) / 4 = 100 red. A quarter of
  // the way from the first colour towards the second gives 100 + 0.25 x 100 = 125. At zero the
  // first colour comes back unchanged.
  EXPECT_EQ(bilinearColour(colour(0, 0, 0), colour(100, 40, 8), colour(200, 80, 16), colour(100, 40, 8), 0.5f, 0.5f),
            colour(100, 40, 8));
  EXPECT_EQ(bilinearColour(colour(100, 0, 0), colour(200, 0, 0), colour(0, 0, 0), colour(0, 0, 0), 0.25f, 0),
            colour(125, 0, 0));
  EXPECT_EQ(bilinearColour(colour(1, 2, 3), colour(9, 9, 9), colour(9, 9, 9), colour(9, 9, 9), 0, 0), colour(1, 2, 3));
}

TEST(TransformArithmetic, SizesOfAFreeTurn) {
  struct Case {
    int angle, width, height;
  } cases[] = {{90, 49, 99}, {30, 110, 91}, {45, 104, 104}, {1, 99, 50}, {0, 99, 49}, {360, 99, 49}};
  // The cases fit truncating (w - 1)|cos a| + (h - 1)|sin a| for the width, and the same with sin
  // and cos swapped for the height. At 30 degrees, 99 x 0.866 + 49 x 0.5 = 110.2 gives 110, and 99
  // x 0.5 + 49 x 0.866 = 91.9 gives 91.
  for (const Case& c : cases) {
    pixel_rules::Rotation turn = pixel_rules::rotationFor(c.angle, 100, 50);
    EXPECT_EQ(turn.newWidth, c.width) << c.angle;
    EXPECT_EQ(turn.newHeight, c.height) << c.angle;
  }
  // The centre of the new canvas lands on the centre of the picture.
  pixel_rules::Rotation turn = pixel_rules::rotationFor(30, 100, 50);
  // Opposite corners of the 110 x 91 canvas map to points whose sums are 99 and 49, so they sit
  // evenly around the source centre (49.5, 24.5).
  EXPECT_NEAR(turn.sourceX(0, 0) + turn.sourceX(109, 90), 99.0, 1e-3);
  EXPECT_NEAR(turn.sourceY(0, 0) + turn.sourceY(109, 90), 49.0, 1e-3);
}
