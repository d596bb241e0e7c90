/*
 * Per-pixel arithmetic of the transforms on packed 0x00BBGGRR colours: greys, the channel average
 * of two pixels, the flatness tests of the two edge detectors, a bilinear mix of four colours and
 * the geometry of a turn by any angle. rotationFor is built once from the angle and size; sourceX
 * and sourceY then map each point of the new canvas back to where it lies in the picture.
 */
#include "picture/pixel_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "bridge/common_routines.h"

namespace pixel_rules {

// A double outside the int range cannot be cast, so NaN gives 0 and such values clamp; otherwise
// the cast truncates toward zero, e.g. 127.9 gives 127 and -0.5 gives 0.
int truncateGrey(double grey) {
  if (std::isnan(grey)) return 0;
  if (grey >= 2147483648.0) return INT_MAX;
  if (grey <= -2147483649.0) return INT_MIN;
  return static_cast<int>(grey);
}

int weightedGrey(int colour, double redWeight, double greenWeight) {
  int r, g, b;
  splitColor(colour, r, g, b);
  // Blue takes whatever weight is left, so the three weights add up to 1: weights 0.5 and 0.25 on
  // pure red 255 give 127.5, truncated to 127.
  double blueWeight = (1 - redWeight) - greenWeight;
  return truncateGrey((r * redWeight + g * greenWeight) + b * blueWeight);
}

int lumaGrey(int colour) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return truncateGrey((r * 0.299 + g * 0.587) + b * 0.114);
}

int averageGrey(int colour) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return (r + g + b) / 3;
}

int maxGrey(int colour) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return std::max({r, g, b});
}

int minGrey(int colour) {
  int r, g, b;
  splitColor(colour, r, g, b);
  return std::min({r, g, b});
}

int channelMidpoint(int a, int b) {
  // Each channel is masked out, moved down to 0..255, and averaged with truncation (red 255 and 0
  // give 127), so no channel carries into the next.
  int red = (bitAnd(a, 255) + bitAnd(b, 255)) / 2;
  int green = (bitAnd(a, 0xFF00) / 256 + bitAnd(b, 0xFF00) / 256) / 2;
  int blue = (bitAnd(a, 0xFF0000) / 65536 + bitAnd(b, 0xFF0000) / 65536) / 2;
  return red | (green << 8) | (blue << 16);
}

namespace {

// floor of the square root of a fall, 0 for a rise.
int rootOfFall(int difference) {
  return difference >= 0 ? static_cast<int>(std::floor(std::sqrt(static_cast<double>(difference)))) : 0;
}

}  // namespace

bool crossWindowIsFlat(int p1, int p2, int p3, int p4) {
  // The differences are taken on whole packed colours along the two diagonals. Each root is at
  // most 4095, so m is at most 90 and only the lowest byte is non-zero. Pure white over black on
  // one diagonal gives 4095, then m = 63, which is over 40: not flat.
  int e1 = rootOfFall(p1 - p4);
  int e2 = rootOfFall(p2 - p3);
  int m = static_cast<int>(std::floor(std::pow(static_cast<double>(e1 + e2), 0.5)));
  int r, g, b;
  splitColor(m, r, g, b);
  return r <= 40 && g <= 40 && b < 40;
}

bool gradientIsFlat(const int (&n)[3][3]) {
  // n[i][j] is the pixel at offset (i-1, j-1), so vertical is bottom row minus top row and
  // horizontal is left column minus right column. The sums are taken on packed colours, so borrows
  // cross channels before splitColor separates them.
  int vertical = std::abs(n[0][2] + 2 * n[1][2] + n[2][2] - n[0][0] - 2 * n[1][0] - n[2][0]);
  int horizontal = std::abs(n[0][0] + 2 * n[0][1] + n[0][2] - n[2][0] - 2 * n[2][1] - n[2][2]);
  int r, g, b;
  splitColor(vertical + horizontal, r, g, b);
  return r < 100 || g < 100 || b < 100;
}

// The weights add up to 1 for fx and fy in 0..1: fx moves from a toward b, and fy moves from the
// a-b pair toward c-d. With fx 0.5 and fy 0, red 0 and 255 give 127.
int bilinearColour(int a, int b, int c, int d, float fx, float fy) {
  double wa = (1 - static_cast<double>(fx)) * (1 - static_cast<double>(fy));
  double wb = static_cast<double>(fx) * (1 - static_cast<double>(fy));
  double wc = (1 - static_cast<double>(fx)) * fy;
  double wd = static_cast<double>(fx) * fy;
  int ca[3], cb[3], cc[3], cd[3];
  splitColor(a, ca[0], ca[1], ca[2]);
  splitColor(b, cb[0], cb[1], cb[2]);
  splitColor(c, cc[0], cc[1], cc[2]);
  splitColor(d, cd[0], cd[1], cd[2]);
  int mixed[3];
  for (int i = 0; i < 3; ++i)
    mixed[i] = static_cast<int>(wa * ca[i] + wb * cb[i] + wc * cc[i] + wd * cd[i]);
  return mixed[0] + 256 * mixed[1] + 65536 * mixed[2];
}

float Rotation::sourceX(int x, int y) const {
  return static_cast<float>(x * static_cast<double>(cosine) + y * static_cast<double>(sine) + offsetX);
}

float Rotation::sourceY(int x, int y) const {
  return static_cast<float>(-x * static_cast<double>(sine) + y * static_cast<double>(cosine) + offsetY);
}

Rotation rotationFor(int angle, int width, int height) {
  struct Point {
    float x, y;
  };
  Rotation turn;
  float radians = static_cast<float>(angle * 3.1415926535 / 180);
  float s = static_cast<float>(std::sin(static_cast<double>(radians)));
  float c = static_cast<float>(std::cos(static_cast<double>(radians)));
  // Half the distance between the centres of the corner pixels, not half the size.
  float halfW = static_cast<float>((width - 1) / 2.0);
  float halfH = static_cast<float>((height - 1) / 2.0);
  const Point corners[4] = {{-halfW, halfH}, {halfW, halfH}, {-halfW, -halfH}, {halfW, -halfH}};
  Point turned[4];
  for (int i = 0; i < 4; ++i) {
    turned[i].x = static_cast<float>(static_cast<double>(c) * corners[i].x + static_cast<double>(s) * corners[i].y);
    turned[i].y = static_cast<float>(-static_cast<double>(s) * corners[i].x + static_cast<double>(c) * corners[i].y);
  }
  auto span = [](float from, float to) {
    return static_cast<int>(std::fabs(static_cast<double>(to) - static_cast<double>(from)));
  };
  // Spans between opposite turned corners are truncated; at angle 0 a 100 × 50 picture gives 99 ×
  // 49.
  turn.newWidth = std::max(span(turned[0].x, turned[3].x), span(turned[1].x, turned[2].x));
  turn.newHeight = std::max(span(turned[0].y, turned[3].y), span(turned[1].y, turned[2].y));
  // Maps the centre of the new canvas onto the centre of the picture.
  double nw = turn.newWidth - 1.0;
  double nh = turn.newHeight - 1.0;
  turn.offsetX = static_cast<float>((width - 1) * 0.5 - nw * c * 0.5 - nh * s * 0.5);
  turn.offsetY = static_cast<float>((height - 1) * 0.5 + nw * s * 0.5 - nh * c * 0.5);
  turn.cosine = c;
  turn.sine = s;
  return turn;
}

}  // namespace pixel_rules
