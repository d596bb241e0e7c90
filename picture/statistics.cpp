// Colour statistics, the binarising transforms, the 3 x 3 median and the
// integer sorting they rest on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "bridge/common_routines.h"
#include "picture/bitmap_image.h"
#include "picture/pixel_rules.h"
#include "picture/pixel_transform.h"
#include "platform/random.h"

namespace {

using pixel_rules::black;
using pixel_rules::white;

// An iterative quicksort with a random pivot. `before(a, b)` is the order
// asked for (a < b ascending). Positions are 1-based, as the segments on the
// stacks have always been kept.
template <class Before>
void sortSegments(int* values, int count, Before before) {
  auto at = [values](int position) -> int& { return values[position - 1]; };
  // No more than half the positions are ever pending; one spare for count 1.
  constexpr int smallCount = 32;
  int smallLows[smallCount / 2 + 1];
  int smallHighs[smallCount / 2 + 1];
  std::vector<int> largeLows, largeHighs;
  int* lows = smallLows;
  int* highs = smallHighs;
  if (count > smallCount) {
    largeLows.assign(static_cast<std::size_t>(count / 2 + 1), 0);
    largeHighs.assign(static_cast<std::size_t>(count / 2 + 1), 0);
    lows = largeLows.data();
    highs = largeHighs.data();
  }
  int top = 0;
  lows[top] = 1;
  highs[top] = count;
  ++top;
  while (top > 0) {
    --top;
    int lo = lows[top];
    int hi = highs[top];
    if (lo == hi) continue;
    BitmapImage::swapInts(at(lo), at(randomBetween(lo, hi)));
    int pivot = at(lo);
    int i = lo;
    int j = hi;
    int split;
    for (;;) {
      while (j >= i && !before(at(j), pivot)) --j;
      if (j <= i) {
        split = i;
        break;
      }
      while (i <= j && !before(pivot, at(i))) ++i;
      if (i >= j) {
        split = j;
        break;
      }
      BitmapImage::swapInts(at(i), at(j));
    }
    BitmapImage::swapInts(at(lo), at(split));
    if (split > lo) {
      lows[top] = lo;
      highs[top] = split;
      ++top;
    }
    if (split < hi - 1) {
      lows[top] = split + 1;
      highs[top] = hi;
      ++top;
    }
  }
}

// Sorts values[0 .. count - 1] in place; seeds the process-wide random
// generator with 31 first whenever count is at least 1.
void sortInts(int* values, int count, bool ascending) {
  if (count < 1) return;
  seedRandom(31u);
  if (ascending)
    sortSegments(values, count, [](int a, int b) { return a < b; });
  else
    sortSegments(values, count, [](int a, int b) { return a > b; });
}

// Channel averages over the visited pixels, divided by the full pixel count.
template <class Pixels>
void channelAverages(const Pixels& in, int& red, int& green, int& blue) {
  int width = in.width();
  int height = in.height();
  // 64-bit sums: 32 bits overflow past about 8.4 million white pixels.
  std::int64_t sums[3] = {0, 0, 0};
  forEachInner(width - 1, height - 1, [&](int x, int y) {
    int r, g, b;
    splitColor(in.at(x, y), r, g, b);
    sums[0] += r;
    sums[1] += g;
    sums[2] += b;
  });
  std::int64_t count = static_cast<std::int64_t>(width) * height;
  red = count > 0 ? static_cast<int>(sums[0] / count) : 0;
  green = count > 0 ? static_cast<int>(sums[1] / count) : 0;
  blue = count > 0 ? static_cast<int>(sums[2] / count) : 0;
}

// The nine packed colours around (x, y), column by column.
template <class Pixels>
void fillWindow(const Pixels& in, int x, int y, std::array<int, 9>& window) {
  int k = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) window[k++] = in.at(x + dx, y + dy);
}

// Sorting each 3 x 3 window with the shared quicksort would reseed the
// process-wide generator and draw from it millions of times on a phone-sized
// picture. The sorted window does not depend on the pivots drawn, so the
// windows are sorted directly; afterwards the generator is left exactly where
// the per-window quicksorts would leave it (every quicksort starts from seed
// 31, so only the last one counts) by quicksorting the last window again.
void sortWindow(std::array<int, 9>& window) { std::sort(window.begin(), window.end()); }

template <class Pixels>
void settleGeneratorAfterWindows(const Pixels& in, int sortsPerWindow) {
  if (in.width() < 2 || in.height() < 2) return;
  std::array<int, 9> window{};
  fillWindow(in, in.width() - 1, in.height() - 1, window);
  for (int i = 0; i < sortsPerWindow; ++i) sortInts(window.data(), 9, true);
}

bool allChannelsAtMost(int colour, int limit) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return r <= limit && g <= limit && b <= limit;
}

bool allChannelsAbove(int colour, int limit) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return r > limit && g > limit && b > limit;
}

}  // namespace


int BitmapImage::averageColor(int& red, int& green, int& blue) {
  readPixels(*this, [&](const auto& in) { channelAverages(in, red, green, blue); });
  return rgb(red, green, blue);
}

Bytes BitmapImage::thresholdByAverage() {
  return transformPixels(SameSize{}, [&](const auto& in, auto& out) {
    int averages[3];
    channelAverages(in, averages[0], averages[1], averages[2]);
    forEachInner(in.width() - 1, in.height() - 1, [&](int x, int y) {
      int r, g, b;
      splitColor(in.at(x, y), r, g, b);
      bool dark = r <= averages[0] && g <= averages[1] && b <= averages[2];
      out.put(x, y, dark ? black : white);
    });
  });
}

Bytes BitmapImage::thresholdLocalMidrange() {
  return transformPixels(SameSize{}, [&](const auto& in, auto& out) {
    std::array<int, 9> window{};
    forEachInner(in.width() - 1, in.height() - 1, [&](int x, int y) {
      fillWindow(in, x, y, window);
      sortWindow(window);
      int highest = window[8];
      int lowest = window[0];
      // The median, not the centre pixel, against the midrange.
      std::int64_t mid = (static_cast<std::int64_t>(highest) + lowest) / 2;
      out.put(x, y, window[4] >= mid ? white : black);
    });
    // The maximum and the minimum were each taken after a sort of their own.
    settleGeneratorAfterWindows(in, 2);
  });
}

Bytes BitmapImage::thresholdGlobalMidrange() {
  return transformPixels(SameSize{}, [&](const auto& in, auto& out) {
    int lowest = in.at(1, 1);
    int highest = lowest;
    int lastX = in.width() - 1;
    int lastY = in.height() - 1;
    forEachInner(lastX, lastY, [&](int x, int y) {
      int c = in.at(x, y);
      if (c < lowest) lowest = c;
      if (c > highest) highest = c;
    });
    std::int64_t mid = (static_cast<std::int64_t>(lowest) + highest) / 2;
    forEachInner(lastX, lastY, [&](int x, int y) { out.put(x, y, in.at(x, y) < mid ? black : white); });
  });
}

Bytes BitmapImage::medianFilter() {
  return transformPixels(SameSize{}, [](const auto& in, auto& out) {
    std::array<int, 9> window{};
    forEachInner(in.width() - 1, in.height() - 1, [&](int x, int y) {
      fillWindow(in, x, y, window);
      sortWindow(window);
      out.put(x, y, window[4]);
    });
    settleGeneratorAfterWindows(in, 1);
  });
}

Bytes BitmapImage::threshold127() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return allChannelsAtMost(c, 127) ? black : white; }));
}

Bytes BitmapImage::threshold127Inverted() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return allChannelsAtMost(c, 127) ? white : black; }));
}

Bytes BitmapImage::thresholdAt(int threshold) {
  if (threshold < 1 || threshold > 255) return {};
  return transformPixels(SameSize{},
                         mapEachInner([threshold](int c) { return allChannelsAbove(c, threshold) ? white : black; }));
}

Bytes BitmapImage::thresholdAtInverted(int threshold) {
  if (threshold < 1 || threshold > 255) return {};
  return transformPixels(SameSize{},
                         mapEachInner([threshold](int c) { return allChannelsAbove(c, threshold) ? black : white; }));
}

int BitmapImage::rgb(int red, int green, int blue) {
  // Unmasked, so a channel above 255 spills into the next; unsigned so that
  // any value shifts without overflow.
  auto r = static_cast<std::uint32_t>(red);
  auto g = static_cast<std::uint32_t>(green);
  auto b = static_cast<std::uint32_t>(blue);
  return static_cast<int>(r | (g << 8) | (b << 16));
}

void BitmapImage::quickSort(Array1<int>& values, bool ascending) {
  if (values.empty()) return;
  sortInts(&values[1], values.size(), ascending);
}

int BitmapImage::maxAfterSort(Array1<int>& values) {
  quickSort(values, true);
  return values[values.size()];
}

int BitmapImage::minAfterSort(Array1<int>& values) {
  quickSort(values, true);
  return values[1];
}

int BitmapImage::medianAfterSort(Array1<int>& values) {
  quickSort(values, true);
  return values[(values.size() + 1) / 2];
}

void BitmapImage::swapInts(int& a, int& b) {
  int kept = a;
  a = b;
  b = kept;
}
