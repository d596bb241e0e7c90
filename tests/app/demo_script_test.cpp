#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tools/fake_adb/script.h"

// The run script gives this script to the fake adb when no real adb is there.
TEST(DemoDevice, ScriptParsesAndListsOneOnlineDevice) {
  std::string text = readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt"));
  int badLine = 0;
  auto rules = fakeadb::parseScript(text, &badLine);
  ASSERT_TRUE(rules.has_value()) << "line " << badLine;
  int rule = fakeadb::findRule(*rules, "adb", "devices");
  ASSERT_GE(rule, 0);
  EXPECT_EQ(fakeadb::replyForRun((*rules)[static_cast<size_t>(rule)], 1).out,
            "List of devices attached\r\nKP0DEMO01\tdevice\r\n\r\n");
  EXPECT_GE(fakeadb::findRule(*rules, "adb", "start-server"), 0);
}

// The demo device fills the first tab, and its screen changes from picture to picture.
TEST(DemoDevice, ShowsItsPropertiesAndAChangingScreen) {
  auto rules = fakeadb::parseScript(readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt")));
  ASSERT_TRUE(rules.has_value());
  int getprop = fakeadb::findRule(*rules, "adb", "-s KP0DEMO01 shell getprop");
  ASSERT_GE(getprop, 0);
  std::string listing = fakeadb::replyForRun((*rules)[static_cast<size_t>(getprop)], 1).out;
  EXPECT_NE(listing.find("[ro.product.brand]: [Kestrel]\r\n"), std::string::npos);
  int screen = fakeadb::findRule(*rules, "adb", "-s KP0DEMO01 shell screencap -p");
  ASSERT_GE(screen, 0);
  const fakeadb::ScriptRule& rule = (*rules)[static_cast<size_t>(screen)];
  for (int run = 1; run <= 5; ++run) {
    std::string file = fakeadb::replyForRun(rule, run).outFile;
    std::string expected = "adbTool\\demo\\screen" + std::to_string((run - 1) % 4 + 1) + ".png";
    EXPECT_EQ(file, expected) << run;
    std::string bytes = readFileBytes(fixturePath("../../tools/fake_adb/demo/" + file.substr(13)));
    EXPECT_EQ(bytes.substr(0, 4), "\x89PNG") << file;
  }
}
