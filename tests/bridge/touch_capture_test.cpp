#include <gtest/gtest.h>

#include "bridge/adb_client.h"

struct AdbClientInternals {
  static std::int64_t hexToInt64(std::string_view text) { return AdbClient::hexToInt64(text); }
};

namespace {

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

TEST(TouchCapture, ReadingWithoutACaptureFindsNothing) {
  AdbClient adb;
  TouchPoint point{7, 9};
  EXPECT_FALSE(adb.readTouchPoint(point));
  EXPECT_EQ(point.x, 7);
  EXPECT_EQ(point.y, 9);
}

}  // namespace
