/*
 * Tests AdbClient::listDevices and AdbClient::getModel against a FakeAdb that answers scripted
 * argument strings with canned output or fixture files and logs every run. Each test compares the
 * returned count and records, then checks the logged runs to see which adb commands ran and in
 * what order. The listing replaces whatever the caller's array held. Only devices whose state
 * marks them online get a model query. Every failure leaves the array empty.
 */
#include <gtest/gtest.h>

#include "query_test_support.h"

namespace {

using namespace query_test;

// This serial belongs to the only online device in devices.txt, so it is the only model query the
// recorded listing should cause.
constexpr const char* kModelQuery = "-s 0123456789ABCDEF shell getprop ro.product.model";

TEST(DeviceListCommand, RecordedListingAsksTheModelOfOnlineDevicesOnly) {
  FakeAdb fake;
  fake.on("devices", Reply().outFile(fixturePath("devices.txt")));
  fake.on(kModelQuery, Reply().outFile(fixturePath("getprop_model.txt")));
  AdbClient client = clientOfFake();
  Array1<DeviceRecord> list;
  // The stale entry shows that listDevices clears the array first. Records are read from index 1,
  // so a kept stale entry would shift every index below.
  list.append(device("stale"));

  ASSERT_EQ(client.listDevices(list), 3);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[1].serial, "0123456789ABCDEF");
  EXPECT_EQ(list[1].online, 1);
  EXPECT_EQ(list[1].model, "Lumen 5 Pro");
  EXPECT_EQ(list[2].serial, "R58M12ABCDE");
  EXPECT_EQ(list[2].online, 0);
  EXPECT_EQ(list[2].model, "");
  EXPECT_EQ(list[3].serial, "192.168.1.20:5555");
  EXPECT_EQ(list[3].online, 0);
  // Two runs only: the listing, then one model query. The two offline devices run nothing.
  EXPECT_EQ(loggedArgs(fake), (Args{"devices", kModelQuery}));
}

TEST(DeviceListCommand, FailuresEmptyTheCallersList) {
  struct Case {
    const char* name;
    Reply devices;
    // The count listDevices returns: -1 when adb exits non-zero, -2 when an error line appears in
    // the listing, and 0 for a heading with no devices.
    int want;
  } cases[] = {
      {"adb exits non-zero", Reply().out("List of devices attached\r\nA\tdevice\r\n").exit(1), -1},
      {"error inside the listing",
       Reply().out("List of devices attached\r\nA\tdevice\r\nadb: error: failed to get feature set\r\n"), -2},
      {"heading only", Reply().out("List of devices attached\r\n\r\n"), 0},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    fake.on("devices", c.devices);
    AdbClient client = clientOfFake();
    Array1<DeviceRecord> list;
    list.append(device("stale"));
    EXPECT_EQ(client.listDevices(list), c.want) << c.name;
    EXPECT_EQ(list.size(), 0) << c.name;
    // Every failure stops after the listing, so no model query is ever run.
    EXPECT_EQ(loggedArgs(fake), (Args{"devices"})) << c.name;
  }
}

TEST(DeviceListCommand, AdbThatCannotStartGivesMinusOne) {
  AdbClient client;  // no adb path: nothing can start
  Array1<DeviceRecord> list;
  list.append(device("stale"));
  // An adb that cannot start gives the same -1 as a non-zero exit, and the list is still emptied.
  EXPECT_EQ(client.listDevices(list), -1);
  EXPECT_EQ(list.size(), 0);
}

TEST(DeviceListCommand, DeviceWhoseModelFailsIsStillListed) {
  FakeAdb fake;
  // "DEVICE" in capitals still counts as online, so B is queried too.
  fake.on("devices", Reply().out("List of devices attached\r\nA\tdevice\r\nB\tDEVICE\r\n\r\n"));
  fake.on("-s A shell getprop ro.product.model", Reply().out("error: closed\r\n").exit(1));
  fake.on("-s B shell getprop ro.product.model", Reply().out("Lumen\r\r\n"));
  AdbClient client = clientOfFake();
  Array1<DeviceRecord> list;
  ASSERT_EQ(client.listDevices(list), 2);
  // A's failed query leaves its model empty, but A keeps its place in the list.
  EXPECT_EQ(list[1].model, "");
  // Only CR LF pairs are stripped, so "Lumen\r\r\n" keeps its first CR.
  EXPECT_EQ(list[2].model, "Lumen\r");
  EXPECT_EQ(loggedArgs(fake),
            (Args{"devices", "-s A shell getprop ro.product.model", "-s B shell getprop ro.product.model"}));
}

TEST(DeviceListCommand, ModelOfOfflineDeviceRunsNothing) {
  FakeAdb fake;
  AdbClient client = clientOfFake();
  // device("A", 0) is an offline record. getModel answers "" without starting adb, which the empty
  // run log confirms.
  EXPECT_EQ(client.getModel(device("A", 0)), "");
  EXPECT_TRUE(fake.runs().empty());
}

}  // namespace
