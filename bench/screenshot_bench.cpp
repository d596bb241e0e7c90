// How the screenshot path compares with its floors, on a 3 MB picture served
// by the fake adb in its three forms (untranslated, CR LF translated once and
// twice): the line-end repair against a plain copy of the same bytes, and the
// whole capture against a bare read of the same child's output.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bridge/adb_client.h"
#include "bridge/process_runner.h"
#include "bridge/screenshot_repair.h"
#include "platform/wide.h"
#include "tests/support/fake_adb.h"

#include "bench/timing.h"

namespace {

double medianMs(int rounds, const std::function<void()>& body) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    double start = nowMs();
    body();
    times.push_back(nowMs() - start);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A picture-sized body after the PNG signature: compressed picture data looks
// random, so every byte value (line ends included) is about as frequent.
Bytes cleanScreenshot(std::size_t size) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::uint32_t state = 12345;
  while (png.size() < size) {
    state = state * 1664525u + 1013904223u;
    png.push_back(static_cast<std::uint8_t>(state >> 24));
  }
  return png;
}

Bytes translateLineEnds(const Bytes& in) {
  Bytes out;
  out.reserve(in.size() + in.size() / 64);
  for (std::uint8_t c : in) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// Starts the command line and reads its output with reads of `chunk` bytes
// into one buffer, nothing else: the floor of any capture.
std::size_t bareRead(const std::string& program, const std::string& commandLine, std::size_t chunk) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return 0;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  PROCESS_INFORMATION process{};
  const std::wstring wideProgram = toWide(program);
  bool started = startHiddenChild(commandLine, writeEnd, &wideProgram, nullptr, startup, process);
  CloseHandle(writeEnd);
  std::vector<char> output;
  std::vector<char> buffer(chunk);
  if (started) {
    DWORD got = 0;
    while (ReadFile(readEnd, buffer.data(), static_cast<DWORD>(chunk), &got, nullptr))
      output.insert(output.end(), buffer.data(), buffer.data() + got);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return output.size();
}

}  // namespace

int main() {
  const std::size_t kSize = 3 * 1024 * 1024;
  const Bytes clean = cleanScreenshot(kSize);
  struct Form {
    const char* name;
    Bytes bytes;
  } forms[] = {
      {"untranslated", clean},
      {"translated once", translateLineEnds(clean)},
      {"translated twice", translateLineEnds(translateLineEnds(clean))},
  };

  std::printf("Line-end repair against a plain copy (median of 41 rounds):\n");
  for (const Form& form : forms) {
    Bytes target(form.bytes.size());
    double copyMs = medianMs(41, [&] { std::memcpy(target.data(), form.bytes.data(), form.bytes.size()); });
    Bytes repaired;
    double repairMs = 0;
    std::vector<double> times;
    for (int i = 0; i < 41; ++i) {
      Bytes input = form.bytes;  // outside the timing: the call consumes its input
      repaired = Bytes();        // and freeing the last result is no part of it
      double start = nowMs();
      repaired = repairScreenshot(std::move(input));
      times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    repairMs = times[times.size() / 2];
    std::printf("  %-16s %8zu bytes  repair %7.3f ms  copy %7.3f ms  ratio %5.2f  %s\n", form.name,
                form.bytes.size(), repairMs, copyMs, repairMs / copyMs,
                repaired == clean ? "exact" : "WRONG BYTES");
  }

  std::printf("\nWhole capture against a bare read of the same child (median of 25 interleaved rounds):\n");
  const std::string program = FakeAdb::programPath();
  const std::string commandLine = program + " -s SER shell screencap -p";
  AdbClient adb;
  adb.setAdbPath(program);
  DeviceRecord device;
  device.online = 1;
  device.serial = "SER";
  for (const Form& form : forms) {
    FakeAdb fake;
    std::string file = fake.file("screen.png");
    writeFileBytes(file, asText(form.bytes));
    fake.on(Match::exact("-s SER shell screencap -p"), Reply().outFile(file));
    // Interleaved rounds, so that a slow patch of the machine hits all three alike.
    bool exact = true;
    std::vector<double> capture, bare64k, bare2k;
    for (int round = 0; round < 25; ++round) {
      capture.push_back(medianMs(1, [&] { exact = exact && adb.captureScreenPng(device) == clean; }));
      bare64k.push_back(medianMs(1, [&] { bareRead(program, commandLine, 65536); }));
      bare2k.push_back(medianMs(1, [&] { bareRead(program, commandLine, 2048); }));
    }
    double captureMs = median(capture), bare64kMs = median(bare64k), bare2kMs = median(bare2k);
    std::printf("  %-16s capture %7.1f ms  bare read %7.1f ms (64 KB reads), %7.1f ms (2 KB reads)"
                "  ratio %4.2f  %s\n",
                form.name, captureMs, bare64kMs, bare2kMs, captureMs / bare64kMs,
                exact ? "exact" : "WRONG BYTES");
  }
  return 0;
}
