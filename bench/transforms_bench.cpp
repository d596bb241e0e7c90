// Times every picture transform on a 1080 x 2400 picture (a phone screen)
// built here, each on a fresh copy of it, and prints each time beside an
// in-memory pass over the same pixels: a plain per-pixel pass, or for the
// 3 x 3 statistics a 3 x 3 median with std::nth_element. The built picture has
// the in-memory format, so nothing is re-encoded; a second column times the
// same transform on the picture decoded from PNG, re-encoding included, and a
// third the pixel transforms with one platform call per pixel.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "picture/bitmap_image.h"
#include "picture/pixel_transform.h"

namespace {

// The picture is 1080 x 2400, so every pass below covers 2,592,000 pixels.
constexpr int width = 1080;
constexpr int height = 2400;
const std::string pngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// Screen-like content: smooth gradients, bands of pure white and black, noise.
int contentColour(int x, int y) {
  // Rows in bands of 200: in band y / 200 % 4 == 1 the left half is pure white (y = 250 gives 1),
  // and in band 3 the right half is pure black (y = 650 gives 3).
  if ((y / 200) % 4 == 1 && x < 540) return 0xFFFFFF;
  if ((y / 200) % 4 == 3 && x >= 540) return 0;
  // Hashes x and y and keeps the top 5 bits, so noise runs from 0 to 31.
  unsigned noise = static_cast<unsigned>(x * 2654435761u ^ y * 40503u) >> 27;
  // Adding the noise can push red past 255, and the mask wraps it. For example, at x = 1079 the
  // gradient gives 254, and with noise 5 the result is 259 & 255 = 3.
  int r = (x * 255 / width + static_cast<int>(noise)) & 255;
  int g = (y * 255 / height) & 255;
  int b = ((x + y) / 8) & 255;
  // Packs red into the low byte, green into the next and blue into the third, with the top byte
  // zero.
  return r | (g << 8) | (b << 16);
}

struct Source {
  BitmapImage built;
  Bytes png;
  // Pixel (x, y) is at index y * width + x.
  std::vector<std::uint32_t> pixels;  // packed colours, row by row
};

void makeSource(Source& source) {
  BitmapImage& picture = source.built;
  // The built picture keeps the in-memory format, so timing a transform on it includes no
  // decoding.
  picture.createBlank(width, height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) picture.setPixel(x, y, contentColour(x, y));
  // The PNG bytes feed the decoded column in timeOnce and the encoding-alone figure in main.
  source.png = picture.saveToBytes(pngFormat);
  // The cast to size_t comes before the multiply, so the product is computed in size_t.
  source.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) source.pixels[static_cast<size_t>(y) * width + x] = static_cast<std::uint32_t>(contentColour(x, y));
}

// Each reference pass stores one result here; because the variable is volatile, the compiler must
// keep that store and so cannot drop the timed loop.
volatile std::uint32_t sink;

// The in-memory per-pixel pass: each pixel read once and written once.
double plainPass(const Source& source) {
  // The output is allocated before the clock starts, so the timing covers only the loop.
  std::vector<std::uint32_t> out(source.pixels.size());
  double start = nowMs();
  for (int x = 1; x < width; ++x)
    for (int y = 1; y < height; ++y) {
      size_t i = static_cast<size_t>(y) * width + x;
      // XOR with 0xFFFFFF inverts the three colour bytes, and the OR sets the top byte. For
      // example, 0x0000FF becomes 0xFFFFFF00.
      out[i] = 0xFF000000u | (source.pixels[i] ^ 0xFFFFFFu);
    }
  double took = nowMs() - start;
  sink = out[12345];
  return took;
}

// The in-memory 3 x 3 median (black outside), each pixel written once.
double medianPass(const Source& source) {
  std::vector<std::uint32_t> out(source.pixels.size());
  // Neighbours outside the picture read as 0, which gives the black border.
  auto at = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return source.pixels[static_cast<size_t>(y) * width + x];
  };
  double start = nowMs();
  std::array<std::uint32_t, 9> window;
  for (int x = 1; x < width; ++x)
    for (int y = 1; y < height; ++y) {
      int k = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) window[static_cast<size_t>(k++)] = at(x + dx, y + dy);
      // Partially sorts the nine values so that index 4 holds the fifth smallest, the median,
      // without fully sorting them.
      std::nth_element(window.begin(), window.begin() + 4, window.end());
      out[static_cast<size_t>(y) * width + x] = 0xFF000000u | window[4];
    }
  double took = nowMs() - start;
  sink = out[12345];
  return took;
}

// On a copy of the built picture, or with `decoded` on the picture decoded from PNG.
double timeOnce(Source& source, const std::function<Bytes(BitmapImage&)>& run, bool decoded, size_t* encodedSize) {
  BitmapImage picture;
  if (decoded) {
    picture.loadFromBytes(source.png);
  } else {
    // The fresh copy is cloned from the built picture, so each transform starts from the same
    // untouched pixels.
    BitmapImage::GpImage* copy = nullptr;
    source.built.cloneImage(copy);
    picture.setHandle(copy);
  }
  // Called before the clock starts, so any work this call does is not timed.
  picture.getWidth();
  double start = nowMs();
  Bytes bytes = run(picture);
  double took = nowMs() - start;
  // Only the size of the returned bytes is kept; the bytes themselves are freed when the function
  // returns.
  if (encodedSize) *encodedSize = bytes.size();
  return took;
}

struct Transform {
  const char* name;
  std::function<Bytes(BitmapImage&)> run;
  // Only transforms with this flag get the per-call column; for the rest that column prints "-".
  bool pixelLoops;     // goes through the pixel views
  // Chooses the 3 x 3 median pass rather than the per-pixel pass as the transform's reference.
  bool medianLike;     // dominated by the 3 x 3 sorts
};

}  // namespace

int main() {
  std::printf("Building a %d x %d picture...\n", width, height);
  Source source;
  makeSource(source);
  std::printf("PNG of the picture: %zu bytes\n", source.png.size());
  // Each reference pass runs once, and its time is shared by every row of the table.
  const double plain = plainPass(source);
  const double median = medianPass(source);

  double encodeMs = 0;
  {
    BitmapImage picture;
    picture.loadFromBytes(source.png);
    double start = nowMs();
    // Times PNG encoding on its own, so that the PNG column can be read against it; the result is
    // discarded.
    Bytes again = picture.saveToBytes(pngFormat);
    encodeMs = nowMs() - start;
  }

  const Transform transforms[] = {
      {"averageColor", [](BitmapImage& p) { int r, g, b; p.averageColor(r, g, b); return Bytes(); }, true, false},
      {"thresholdByAverage", [](BitmapImage& p) { return p.thresholdByAverage(); }, true, false},
      {"thresholdLocalMidrange", [](BitmapImage& p) { return p.thresholdLocalMidrange(); }, true, true},
      {"thresholdGlobalMidrange", [](BitmapImage& p) { return p.thresholdGlobalMidrange(); }, true, false},
      {"crossEdges", [](BitmapImage& p) { return p.crossEdges(); }, true, false},
      {"smoothVertical", [](BitmapImage& p) { return p.smoothVertical(); }, true, false},
      {"smoothHorizontal", [](BitmapImage& p) { return p.smoothHorizontal(); }, true, false},
      {"medianFilter", [](BitmapImage& p) { return p.medianFilter(); }, true, true},
      {"gradientEdges", [](BitmapImage& p) { return p.gradientEdges(); }, true, false},
      {"grayscaleWeighted", [](BitmapImage& p) { return p.grayscaleWeighted(0.3, 0.6); }, true, false},
      {"grayscaleLuma", [](BitmapImage& p) { return p.grayscaleLuma(); }, true, false},
      {"spreadWhite", [](BitmapImage& p) { return p.spreadWhite(); }, true, false},
      {"spreadBlack", [](BitmapImage& p) { return p.spreadBlack(); }, true, false},
      {"spreadWhiteThenBlack", [](BitmapImage& p) { return p.spreadWhiteThenBlack(); }, true, false},
      {"spreadBlackThenWhite", [](BitmapImage& p) { return p.spreadBlackThenWhite(); }, true, false},
      {"grayscaleAverage", [](BitmapImage& p) { return p.grayscaleAverage(); }, true, false},
      {"grayscaleMax", [](BitmapImage& p) { return p.grayscaleMax(); }, true, false},
      {"grayscaleMin", [](BitmapImage& p) { return p.grayscaleMin(); }, true, false},
      {"invertColors", [](BitmapImage& p) { return p.invertColors(); }, true, false},
      {"crop", [](BitmapImage& p) { return p.crop(100, 100, 800, 2000); }, false, false},
      {"flipHorizontal", [](BitmapImage& p) { return p.flipHorizontal(); }, false, false},
      {"rotate180", [](BitmapImage& p) { return p.rotate180(); }, false, false},
      {"rotate270", [](BitmapImage& p) { return p.rotate270(); }, false, false},
      {"rotate90", [](BitmapImage& p) { return p.rotate90(); }, false, false},
      {"resize", [](BitmapImage& p) { return p.resize(540, 1200); }, false, false},
      {"shiftHorizontal", [](BitmapImage& p) { return p.shiftHorizontal(100, 1); }, true, false},
      {"shiftVertical", [](BitmapImage& p) { return p.shiftVertical(100); }, true, false},
      {"mirrorHorizontal", [](BitmapImage& p) { return p.mirrorHorizontal(); }, true, false},
      {"rotateByAngle", [](BitmapImage& p) { return p.rotateByAngle(30); }, true, false},
      {"rotateWithMatrix", [](BitmapImage& p) { return p.rotateWithMatrix(30); }, false, false},
      {"blurByResampling", [](BitmapImage& p) { return p.blurByResampling(4); }, false, false},
      {"mirrorVertical", [](BitmapImage& p) { return p.mirrorVertical(); }, true, false},
      {"threshold127", [](BitmapImage& p) { return p.threshold127(); }, true, false},
      {"threshold127Inverted", [](BitmapImage& p) { return p.threshold127Inverted(); }, true, false},
      {"thresholdAt", [](BitmapImage& p) { return p.thresholdAt(100); }, true, false},
      {"thresholdAtInverted", [](BitmapImage& p) { return p.thresholdAtInverted(100); }, true, false},
  };

  std::printf("\nIn-memory reference passes: per-pixel %.1f ms, 3x3 median %.1f ms; PNG encoding alone %.1f ms\n\n",
              plain, median, encodeMs);
  std::printf("%-24s %8s %12s %8s %8s %10s %10s\n", "transform", "ms", "reference", "ref ms", "ratio",
              "PNG ms", "per call");
  double worst = 0, worstPng = 0;
  for (const Transform& t : transforms) {
    // Set before each timing, so the built and decoded columns both use the locked copy whatever
    // the previous row left in place.
    setPixelAccess(PixelAccess::LockedCopy);
    double ms = timeOnce(source, t.run, false, nullptr);
    size_t encoded = 0;
    // The same transform on the picture decoded from PNG; this time includes the re-encoding the
    // transform does on that picture.
    double pngMs = timeOnce(source, t.run, true, &encoded);
    worst = std::max(worst, ms);
    worstPng = std::max(worstPng, pngMs);
    // The buffer starts as "-" and is overwritten only for transforms that loop over pixels.
    char perCall[16] = "-";
    if (t.pixelLoops) {
      setPixelAccess(PixelAccess::PerCall);
      std::snprintf(perCall, sizeof perCall, "%.0f", timeOnce(source, t.run, false, nullptr));
      // Restored right away, so the next row starts in the locked-copy mode.
      setPixelAccess(PixelAccess::LockedCopy);
    }
    // The ratio compares the built-picture time with its reference. For example, 90 ms against a 3
    // ms per-pixel pass prints 30.0.
    double reference = t.medianLike ? median : plain;
    std::printf("%-24s %8.0f %12s %8.1f %8.1f %10.0f %10s\n", t.name, ms, t.medianLike ? "3x3 median" : "per-pixel",
                reference, ms / reference, pngMs, perCall);
  }
  // The two worst figures can come from different transforms, since each is the maximum of its own
  // column.
  std::printf("\nSlowest transform: %.0f ms on the built picture, %.0f ms with PNG re-encoding\n", worst, worstPng);
  return 0;
}
