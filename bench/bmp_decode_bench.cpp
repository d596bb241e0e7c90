// The BMP reader on run lengths whose runs reach far past their row's end
// (a few bytes naming 255 pixels each, none of them within the picture)
// against files of the same size that it reads as usual: run lengths whose
// runs fill their picture, and the uncompressed rows of one. A run past its
// row costs no more than the bytes it takes.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/timing.h"
#include "platform/picture_codecs.h"

namespace {

constexpr std::size_t kDataSize = std::size_t{16} << 20;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2;

void put(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Headers, a grey scale of 1 << bits colours, then the data.
Bytes bmpOf(int width, int height, int bits, std::uint32_t compression, const Bytes& data) {
  const std::uint32_t colours = 1u << bits, offset = 14 + 40 + 4 * colours;
  Bytes out{'B', 'M'};
  put(out, offset + static_cast<std::uint32_t>(data.size()), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  for (std::uint32_t field : {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}) put(out, field, 4);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(bits), 2);
  for (std::uint32_t field : {compression, static_cast<std::uint32_t>(data.size()), 2835u, 2835u, colours, 0u})
    put(out, field, 4);
  for (std::uint32_t i = 0; i < colours; ++i) put(out, i * (255 / (colours - 1)) * 0x010101u, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Runs of 255 pixels and never an end of row: all but the first few lie past
// the end of the picture's first row.
Bytes runsPastTheRow(int bits) {
  Bytes data;
  data.reserve(kDataSize);
  while (data.size() < kDataSize) data.insert(data.end(), {255, bits == 4 ? std::uint8_t{0x5A} : std::uint8_t{90}});
  return bmpOf(8, 8, bits, bits == 4 ? kRle4 : kRle8, data);
}

// Runs of two pixels that fill width x height to its last row, each row closed.
Bytes runsFillingThePicture(int width, int height) {
  Bytes data;
  data.reserve(kDataSize + 2 * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) data.insert(data.end(), {2, static_cast<std::uint8_t>(x + y)});
    data.insert(data.end(), {0, 0});
  }
  return bmpOf(width, height, 8, kRle8, data);
}

double medianMs(const Bytes& bmp, int rounds) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    double start = nowMs();
    Pixels pixels = decodeBmp(bmp);
    times.push_back(nowMs() - start);
    if (pixels.empty()) std::printf("  (did not decode)\n");
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  constexpr int kRounds = 3;
  const Bytes past8 = runsPastTheRow(8), past4 = runsPastTheRow(4);
  // 4096 x 4096 runs of two take the 16 MiB; so do as many uncompressed 8-bit pixels.
  const Bytes filling = runsFillingThePicture(4096, 4096);
  const Bytes plain = bmpOf(4096, 4096, 8, kRgb, Bytes(kDataSize, 0x80));
  std::printf("BMP reader, files of about %zu MiB (median of %d):\n", kDataSize >> 20, kRounds);
  double ordinary = medianMs(filling, kRounds);
  double uncompressed = medianMs(plain, kRounds);
  double runs8 = medianMs(past8, kRounds);
  double runs4 = medianMs(past4, kRounds);
  std::printf("  8-bit runs of two filling 4096 x 4096  %8.1f ms\n", ordinary);
  std::printf("  uncompressed 8-bit 4096 x 4096         %8.1f ms\n", uncompressed);
  std::printf("  8-bit runs of 255 past an 8 x 8 row     %8.1f ms  (%.2f of the filling runs)\n", runs8,
              runs8 / ordinary);
  std::printf("  4-bit runs of 255 past an 8 x 8 row     %8.1f ms  (%.2f of the filling runs)\n", runs4,
              runs4 / ordinary);
  std::printf("  goal: runs past the row take no longer than the runs that fill a picture (1.00 or less)\n");
  return 0;
}
