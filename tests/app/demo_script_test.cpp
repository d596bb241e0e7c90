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
