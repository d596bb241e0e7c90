// The arithmetic of single pixels behind the picture transforms, kept free of
// any picture so that each rule can be checked on plain numbers. Colours are
// packed 0x00BBGGRR integers.
#pragma once

namespace pixel_rules {

constexpr int white = 0xFFFFFF;
constexpr int black = 0;

// A grey level worked out in doubles becomes an integer by truncation; a value
// that is not a number counts as 0 and one beyond the integer range is held at
// its nearest end, so that odd weights never reach an undefined conversion.
int truncateGrey(double grey);

// grey = (R x redWeight + G x greenWeight) + B x ((1 - redWeight) - greenWeight)
int weightedGrey(int colour, double redWeight, double greenWeight);
// The same with the weights 0.299, 0.587 and 0.114.
int lumaGrey(int colour);
int averageGrey(int colour);
int maxGrey(int colour);
int minGrey(int colour);

// Half the sum of two colours, channel by channel, truncated.
int channelMidpoint(int a, int b);

// The 2 x 2 window p1 p2 / p3 p4 counts as flat (no edge) when the diagonal
// falls, taken as square roots, stay small.
bool crossWindowIsFlat(int p1, int p2, int p3, int p4);

// The 3 x 3 neighbourhood n[column][row] of packed colours counts as flat when
// one of the low three bytes of the summed gradient stays below 100.
bool gradientIsFlat(const int (&n)[3][3]);

// The weighted mix of the pixels a (top left), b (its right), c (below a) and
// d (below b) at the fractions fx, fy, channel by channel, truncated.
int bilinearColour(int a, int b, int c, int d, float fx, float fy);

// Where each pixel of a picture turned by a whole number of degrees comes from.
// The values kept in single precision are the ones a turned picture has
// always been computed with; keeping them single keeps its sizes and pixels.
struct Rotation {
  float cosine = 1;
  float sine = 0;
  float offsetX = 0;
  float offsetY = 0;
  int newWidth = 0;
  int newHeight = 0;

  // The source position of result pixel (x, y).
  float sourceX(int x, int y) const;
  float sourceY(int x, int y) const;
};
Rotation rotationFor(int angle, int width, int height);

}  // namespace pixel_rules
