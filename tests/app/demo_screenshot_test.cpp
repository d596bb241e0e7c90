/*
 * Loads the demo fake-adb script and checks the two commands behind the screenshot button on their
 * first run. The screencap must exit with 0. The pull must exit with 0, report one file pulled,
 * and write its bytes to its last argument. Those bytes must decode as a 270 by 600 picture.
 */
#include <gtest/gtest.h>

#include "picture/bitmap_image.h"
#include "tests/support/files.h"
#include "tools/fake_adb/script.h"

// The demonstration device answers the screenshot button: the screencap
// succeeds and the pull writes a picture of its screen where it was asked to.
TEST(DemoDevice, ScreenshotButtonGetsAPictureOfTheDemoScreen) {
  std::string text = readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt"));
  auto rules = fakeadb::parseScript(text);
  ASSERT_TRUE(rules.has_value());
  // Gives nullptr when findRule finds no rule (negative index); otherwise points at the rule's
  // first-run reply inside rules.
  auto replyTo = [&](const char* args) -> const fakeadb::ReplyPlan* {
    int rule = fakeadb::findRule(*rules, "adb", args);
    return rule < 0 ? nullptr : &fakeadb::replyForRun((*rules)[static_cast<size_t>(rule)], 1);
  };
  const fakeadb::ReplyPlan* screencap = replyTo("-s KP0DEMO01 shell /system/bin/screencap -p /sdcard/screenshot.png");
  ASSERT_NE(screencap, nullptr);
  EXPECT_EQ(screencap->exitCode, 0u);
  const fakeadb::ReplyPlan* pull = replyTo("-s KP0DEMO01 pull /sdcard/screenshot.png C:/Windows/ioio.png");
  ASSERT_NE(pull, nullptr);
  EXPECT_EQ(pull->exitCode, 0u);
  EXPECT_NE(pull->out.find(": 1 file pulled"), std::string::npos);
  ASSERT_TRUE(pull->writes);
  EXPECT_TRUE(pull->writeToLastWord);
  BitmapImage screen;
  ASSERT_TRUE(screen.loadFromBytes(Bytes(pull->writeBytes.begin(), pull->writeBytes.end())));
  EXPECT_EQ(screen.getWidth(), 270);
  EXPECT_EQ(screen.getHeight(), 600);
}
