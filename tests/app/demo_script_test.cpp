/*
 * Checks the demo script in the fake adb's demo folder. It must parse, list one online device,
 * answer the property query and return screenshots that cycle through four files. A fixture parses
 * the script before each of its tests and takes the last rule as a catch-all. Its answer()
 * therefore counts only commands with a rule of their own. Replies come from findRule and
 * replyForRun, with run 1 unless a test walks the runs.
 */
#include <gtest/gtest.h>

#include "app/activity_tab.h"
#include "bridge/package_parsers.h"
#include "tests/support/files.h"
#include "tools/fake_adb/script.h"

// The run script gives this script to the fake adb when no real adb is there.
TEST(DemoDevice, ScriptParsesAndListsOneOnlineDevice) {
  std::string text = readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt"));
  int badLine = 0;
  // When parsing fails, badLine receives the offending line, which the assertion then prints.
  auto rules = fakeadb::parseScript(text, &badLine);
  ASSERT_TRUE(rules.has_value()) << "line " << badLine;
  int rule = fakeadb::findRule(*rules, "adb", "devices");
  ASSERT_GE(rule, 0);
  // The listing ends each line in CR LF and closes with an empty line.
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
    // Runs 1 to 5 give screen1 to screen4 and then screen1 again: run 5 gives (5 - 1) % 4 + 1 = 1.
    std::string expected = "adbTool\\demo\\screen" + std::to_string((run - 1) % 4 + 1) + ".png";
    EXPECT_EQ(file, expected) << run;
    // substr(13) drops the 13-character "adbTool\demo\" prefix, leaving a name relative to the
    // demo folder.
    std::string bytes = readFileBytes(fixturePath("../../tools/fake_adb/demo/" + file.substr(13)));
    EXPECT_EQ(bytes.substr(0, 4), "\x89PNG") << file;
  }
}

namespace {

class DemoScript : public ::testing::Test {
 protected:
  void SetUp() override {
    auto parsed = fakeadb::parseScript(readFileBytes(fixturePath("../../tools/fake_adb/demo/script.txt")));
    ASSERT_TRUE(parsed.has_value());
    rules = std::move(*parsed);
    // This relies on the catch-all being the script's last rule.
    catchAll = static_cast<int>(rules.size()) - 1;
  }
  // The first reply of the rule that answers these arguments; nullptr when
  // only the final catch-all does.
  const fakeadb::ReplyPlan* answer(std::string_view args) const {
    int rule = fakeadb::findRule(rules, "adb", args);
    // A command matched only by the catch-all counts as unanswered, so each command tested here
    // needs a specific rule.
    if (rule < 0 || rule == catchAll) return nullptr;
    return &fakeadb::replyForRun(rules[static_cast<size_t>(rule)], 1);
  }
  std::vector<fakeadb::ScriptRule> rules;
  int catchAll = -1;
};

TEST_F(DemoScript, AnswersConsoleCommandsAndTheForegroundQuery) {
  for (const char* args : {"-s KP0DEMO01 shell ls", "-s KP0DEMO01 shell whoami"}) {
    const fakeadb::ReplyPlan* reply = answer(args);
    ASSERT_NE(reply, nullptr) << args;
    EXPECT_FALSE(reply->out.empty()) << args;
  }
  const fakeadb::ReplyPlan* resumed = answer("-s KP0DEMO01 shell dumpsys activity activities | grep ResumedActivity");
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumedActivity(resumed->out), "com.kestrel.notes/.MainActivity");
  EXPECT_NE(answer("-s KP0DEMO01 shell am start -n com.kestrel.notes/.MainActivity"), nullptr);
}

TEST_F(DemoScript, ListsPackagesWhoseLauncherClassesStart) {
  const fakeadb::ReplyPlan* monkey = answer("-s KP0DEMO01 shell monkey -c android.intent.category.LAUNCHER -v -v -v 0");
  ASSERT_NE(monkey, nullptr);
  for (const char* listing : {"-s KP0DEMO01 shell pm list packages -f", "-s KP0DEMO01 shell pm list packages -3 -f",
                              "-s KP0DEMO01 shell pm list packages -s -f"}) {
    const fakeadb::ReplyPlan* reply = answer(listing);
    ASSERT_NE(reply, nullptr) << listing;
    Array1<std::string> names, paths;
    // Each of the three listings must yield at least two packages.
    EXPECT_GE(parsePackageList(reply->out, paths, names), 2) << listing;
    int launchable = 0;
    for (const std::string& package : names) {
      // A package with no launcher activity in the monkey output is skipped and does not count as
      // launchable.
      std::optional<std::string> activity = findLauncherActivityInMonkey(monkey->out, package);
      if (!activity) continue;
      ++launchable;
      // The start command is built as package/activity, exactly as the monkey output names it, and
      // needs its own rule.
      const fakeadb::ReplyPlan* start = answer("-s KP0DEMO01 shell am start -n " + package + "/" + *activity);
      ASSERT_NE(start, nullptr) << package;
      EXPECT_TRUE(activityStarted(start->out, start->exitCode)) << package;
    }
    EXPECT_GE(launchable, 2) << listing;
  }
}

}  // namespace
