// What the device-query command tests share: a client that runs the fake adb,
// device records, and the argument texts the fake logged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/adb_client.h"
#include "tests/support/fake_adb.h"

namespace query_test {

inline AdbClient clientOfFake() {
  AdbClient client;
  EXPECT_TRUE(client.setAdbPath(FakeAdb::programPath()));
  return client;
}

inline DeviceRecord device(const char* serial, int online = 1) {
  DeviceRecord record;
  record.online = online;
  record.serial = serial;
  return record;
}

// The argument texts of every run, in start order.
inline std::vector<std::string> loggedArgs(const FakeAdb& fake) {
  std::vector<std::string> args;
  for (const FakeRun& run : fake.runs()) args.push_back(run.args);
  return args;
}

using Args = std::vector<std::string>;

}  // namespace query_test
