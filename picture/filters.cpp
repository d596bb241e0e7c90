// Greyscales, inversion, the two smoothings, the edge detectors and the
// spreading of pure white and pure black.
#include <utility>

#include "bridge/common_routines.h"
#include "picture/bitmap_image.h"
#include "picture/pixel_rules.h"
#include "picture/pixel_transform.h"

namespace {

using pixel_rules::black;
using pixel_rules::white;

int greyColour(int grey) { return BitmapImage::rgb(grey, grey, grey); }

// Whether one of the eight neighbours of (x, y) has exactly the colour.
template <class Pixels>
bool neighbourIs(const Pixels& in, int x, int y, int colour) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if ((dx != 0 || dy != 0) && in.at(x + dx, y + dy) == colour) return true;
  return false;
}

}  // namespace

Bytes BitmapImage::crossEdges() {
  // Only the pixels that have a right and a lower neighbour are visited; an
  // edge leaves its pixel blank.
  return transformPixels(SameSize{}, [](const auto& in, auto& out) {
    forEachInner(in.width() - 2, in.height() - 2, [&](int x, int y) {
      if (pixel_rules::crossWindowIsFlat(in.at(x, y), in.at(x + 1, y), in.at(x, y + 1), in.at(x + 1, y + 1)))
        out.put(x, y, white);
    });
  });
}

Bytes BitmapImage::smoothVertical() {
  return transformPixels(SameSize{}, writeEachInner([](const auto& in, int x, int y) {
                           return pixel_rules::channelMidpoint(in.at(x, y - 1), in.at(x, y + 1));
                         }));
}

Bytes BitmapImage::smoothHorizontal() {
  return transformPixels(SameSize{}, writeEachInner([](const auto& in, int x, int y) {
                           return pixel_rules::channelMidpoint(in.at(x - 1, y), in.at(x + 1, y));
                         }));
}

Bytes BitmapImage::gradientEdges() {
  return transformPixels(SameSize{}, writeEachInner([](const auto& in, int x, int y) {
                           int around[3][3];
                           for (int i = 0; i < 3; ++i)
                             for (int j = 0; j < 3; ++j) around[i][j] = in.at(x + i - 1, y + j - 1);
                           return pixel_rules::gradientIsFlat(around) ? white : black;
                         }));
}

Bytes BitmapImage::grayscaleWeighted(double redWeight, double greenWeight) {
  return transformPixels(SameSize{}, mapEachInner([redWeight, greenWeight](int c) {
                           return greyColour(pixel_rules::weightedGrey(c, redWeight, greenWeight));
                         }));
}

Bytes BitmapImage::grayscaleLuma() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return greyColour(pixel_rules::lumaGrey(c)); }));
}

Bytes BitmapImage::spreadWhite() {
  return transformPixels(SameSize{}, writeEachInner([](const auto& in, int x, int y) {
                           return neighbourIs(in, x, y, white) ? white : black;
                         }));
}

Bytes BitmapImage::spreadBlack() {
  return transformPixels(SameSize{}, writeEachInner([](const auto& in, int x, int y) {
                           return neighbourIs(in, x, y, black) ? black : white;
                         }));
}

// The second step works on a picture decoded from the first step's bytes, so
// that it still has the original file format to encode into (an in-memory
// result has none); what it returned stays the final bytes.
Bytes BitmapImage::chainThroughBytes(Bytes (BitmapImage::*first)(), Bytes (BitmapImage::*second)()) {
  BitmapImage intermediate;
  intermediate.loadFromBytes((this->*first)());
  dispose();
  Bytes finalBytes = (intermediate.*second)();
  adoptPictureOf(intermediate);
  encodedBytes = std::move(finalBytes);
  return encodedBytes;
}

Bytes BitmapImage::spreadWhiteThenBlack() {
  return chainThroughBytes(&BitmapImage::spreadWhite, &BitmapImage::spreadBlack);
}

Bytes BitmapImage::spreadBlackThenWhite() {
  return chainThroughBytes(&BitmapImage::spreadBlack, &BitmapImage::spreadWhite);
}

Bytes BitmapImage::grayscaleAverage() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return greyColour(pixel_rules::averageGrey(c)); }));
}

Bytes BitmapImage::grayscaleMax() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return greyColour(pixel_rules::maxGrey(c)); }));
}

Bytes BitmapImage::grayscaleMin() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return greyColour(pixel_rules::minGrey(c)); }));
}

Bytes BitmapImage::invertColors() {
  return transformPixels(SameSize{}, mapEachInner([](int c) { return xorInts(c, white); }));
}

int BitmapImage::xorInts(int a, int b) { return a ^ b; }
