/*
 * Tests AdbClient's touch capture. startGetevent starts `adb shell getevent` as a child whose
 * output comes through a pipe. Each readTouchPoint call reads one chunk of that output and looks
 * for an X line (code 0035) and a Y line (code 0036), with hexadecimal values. AdbClientInternals
 * gives the tests access to hexToInt64 and to the three handles a capture holds. With these, the
 * tests check number parsing, chunk-by-chunk reading, that restarting releases the earlier child's
 * handles, and that copies start with no capture.
 */
#include <gtest/gtest.h>

#include "bridge/adb_client.h"

#include <algorithm>
#include <vector>

// Gives the tests access to hexToInt64 and to the capture's pipe and process handles.
struct AdbClientInternals {
  static std::int64_t hexToInt64(std::string_view text) { return AdbClient::hexToInt64(text); }
  // The handles a touch capture keeps open: the pipe's read end and the child's.
  static std::vector<HANDLE> captureHandles(const AdbClient& adb) {
    return {adb.geteventPipeRead, adb.geteventProcess.hProcess, adb.geteventProcess.hThread};
  }
};

namespace {

// Parsing ignores letter case and turns empty text into 0. Only the last sixteen digits count, and
// sixteen f digits wrap to -1 in a signed 64-bit value.
TEST(TouchCapture, HexToInt64) {
  struct Case {
    std::string_view text;
    std::int64_t want;
  } cases[] = {
      {"1a4", 420},
      {"000001A4", 420},
      {"ffffffff", 4294967295LL},
      {"", 0},
      {"100000000", 0x100000000LL},
      {"7fffffffffffffff", 0x7fffffffffffffffLL},
      {"F0000000000000001", 1},  // seventeen digits: the first is dropped
      {"ffffffffffffffff", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(AdbClientInternals::hexToInt64(c.text), c.want) << c.text;
}

// Without a capture the read fails and leaves the point exactly as it was.
TEST(TouchCapture, ReadingWithoutACaptureFindsNothing) {
  AdbClient adb;
  TouchPoint point{7, 9};
  EXPECT_FALSE(adb.readTouchPoint(point));
  EXPECT_EQ(point.x, 7);
  EXPECT_EQ(point.y, 9);
}

}  // namespace

#include <windows.h>

#include <optional>
#include <vector>

#include "tests/support/fake_adb.h"
#include "tests/support/wait.h"

namespace {

const char* const kGetevent = "-s SER shell getevent";

// Builds one getevent line for device event2, with the CR LF line end that the shell output
// carries.
std::string line(const char* event) { return std::string("/dev/input/event2: ") + event + "\r\n"; }

DeviceRecord touchDevice(int online = 1) {
  DeviceRecord d;
  d.online = online;
  d.serial = "SER";
  return d;
}

// Values are hexadecimal, so 000001a4 is 420 and 00000320 is 800. A point is reported only when a
// single read holds a whole X line and a whole Y line. Halves split across reads give nothing, and
// so does a Y line cut short or lacking its CR LF. A 0030 line between X and Y does not block the
// pair, and of two touches the first pair wins. An empty chunk reads as failure.
TEST(TouchCapture, ReadsTheFirstPositionPairOfEachChunk) {
  using Reads = std::vector<std::optional<TouchPoint>>;
  struct Case {
    const char* name;
    std::vector<std::string> chunks;  // one read each
    Reads want;
  } cases[] = {
      {"one touch", {line("0003 0035 000001a4") + line("0003 0036 00000320")}, {TouchPoint{420, 800}}},
      {"X without its 0035 0000 mark", {line("0003 0035 00010000") + line("0003 0036 00000320")}, {std::nullopt}},
      {"X and Y in two reads",
       {line("0003 0039 00000001") + line("0003 0035 000001a4"),
        line("0003 0036 00000320") + line("0000 0000 00000000"),
        line("0003 0035 00000010") + line("0003 0036 00000020")},
       {std::nullopt, std::nullopt, TouchPoint{16, 32}}},
      {"Y value cut by the end of a read",
       {line("0003 0035 000001a4") + "/dev/input/event2: 0003 0036 0000", "0320\r\n" + line("0000 0000 00000000")},
       {std::nullopt, std::nullopt}},
      {"Y value last in the read without its line end",
       {line("0003 0035 000001a4") + "/dev/input/event2: 0003 0036 00000320"},
       {std::nullopt}},
      {"two touches",
       {line("0003 0035 00000064") + line("0003 0030 00000005") + line("0003 0036 000000c8") +
        line("0003 0035 00000190") + line("0003 0036 000001f4")},
       {TouchPoint{100, 200}}},
      {"child ended", {""}, {std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.chunks.size(), c.want.size());
    FakeAdb fake;
    // Every chunk after the first waits for its gate, which opens only once
    // the read before it has returned: each read gets exactly its chunk.
    Reply reply;
    // A gate is a file that the fake's reply waits for before writing its chunk.
    std::vector<std::string> gates;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      if (i == 0) {
        reply.chunk(0, c.chunks[i]);
      } else {
        gates.push_back(fake.file("chunk" + std::to_string(i)));
        reply.chunkAfterGate(gates.back(), c.chunks[i]);
      }
    }
    fake.on(kGetevent, reply);
    AdbClient adb;
    ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
    // A nonzero result means the child started.
    EXPECT_NE(adb.startGetevent(touchDevice()), 0);
    for (size_t i = 0; i < c.want.size(); ++i) {
      // Opening the gate of chunk i only now keeps chunk i out of every earlier read.
      if (i > 0) writeFileBytes(gates[i - 1], "");
      // The point starts at -1,-1, so the failing reads also check that the point is left
      // unchanged.
      TouchPoint point{-1, -1};
      EXPECT_EQ(adb.readTouchPoint(point), c.want[i].has_value()) << "read " << i;
      TouchPoint expected = c.want[i].value_or(TouchPoint{-1, -1});
      EXPECT_EQ(point.x, expected.x) << "read " << i;
      EXPECT_EQ(point.y, expected.y) << "read " << i;
    }
    EXPECT_EQ(fake.runCount(kGetevent), 1);
  }
}

// Unlike the screenshot calls, startGetevent starts a child for an offline record too. The first
// start plus three restarts make the four runs waited for at the end.
TEST(TouchCapture, StartsForAnOfflineRecordAndReleasesAnEarlierCapture) {
  FakeAdb fake;
  fake.on(kGetevent, Reply().hang());
  AdbClient adb;
  ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
  EXPECT_NE(adb.startGetevent(touchDevice(0)), 0);
  // Waiting for the run makes sure the child exists before its handles are compared.
  ASSERT_TRUE(fake.waitForRun(kGetevent, kEventWaitMs));

  // Each handle of the earlier capture is closed, or reused by the new one.
  for (int round = 0; round < 3; ++round) {
    std::vector<HANDLE> earlier = AdbClientInternals::captureHandles(adb);
    EXPECT_NE(adb.startGetevent(touchDevice(0)), 0);
    std::vector<HANDLE> now = AdbClientInternals::captureHandles(adb);
    for (HANDLE h : earlier) {
      DWORD flags = 0;
      bool open = GetHandleInformation(h, &flags);
      // The system may hand a closed handle's value to the new capture, so a value found again in
      // the new set is not counted as left open.
      bool reused = std::find(now.begin(), now.end(), h) != now.end();
      EXPECT_TRUE(!open || reused) << "handle " << h << " of the earlier capture is still open";
    }
  }
  EXPECT_TRUE(fake.waitForRun(kGetevent, kEventWaitMs, 4));
}

// A copy or an assigned client starts with null capture handles but keeps the adb path. Its own
// capture, and its destruction at the end of the block, leave the original's handles open and
// unchanged.
TEST(TouchCapture, ACopyNeverSharesTheCapturesHandles) {
  FakeAdb fake;
  fake.on(kGetevent, Reply().hang());
  AdbClient adb;
  ASSERT_TRUE(adb.setAdbPath(FakeAdb::programPath()));
  EXPECT_NE(adb.startGetevent(touchDevice()), 0);
  ASSERT_TRUE(fake.waitForRun(kGetevent, kEventWaitMs));
  const std::vector<HANDLE> held = AdbClientInternals::captureHandles(adb);

  auto stillOpen = [&held] {
    for (HANDLE h : held) {
      DWORD flags = 0;
      if (!GetHandleInformation(h, &flags)) return false;
    }
    return true;
  };
  {
    AdbClient copy(adb);
    EXPECT_EQ(copy.adbPathText(), adb.adbPathText());
    for (HANDLE h : AdbClientInternals::captureHandles(copy)) EXPECT_EQ(h, nullptr);
    // The copy starting its own capture releases only what it owns.
    fake.on(Match::exact("-s OTHER shell getevent"), Reply().hang());
    DeviceRecord other = touchDevice();
    other.serial = "OTHER";
    EXPECT_NE(copy.startGetevent(other), 0);
    EXPECT_TRUE(stillOpen());
    AdbClient assigned;
    assigned = adb;
    for (HANDLE h : AdbClientInternals::captureHandles(assigned)) EXPECT_EQ(h, nullptr);
    EXPECT_NE(assigned.startGetevent(other), 0);
    EXPECT_TRUE(stillOpen());
  }
  EXPECT_EQ(AdbClientInternals::captureHandles(adb), held);
}

}  // namespace
