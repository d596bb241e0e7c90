/*
 * Tests drive the activity tab through the shared test window: the start button 按钮EX5 turns the
 * field's text into an `am start -n` argument or shows the format message, and the query button
 * 按钮EX6 fills the field from a focused-activity query with a resumed-activity query as its
 * fallback. Each press waits for the tab's latest worker so the boxes are final before they are
 * checked. The fake adb records every run, and counts taken before and after a press tell whether
 * a command ran. resumedActivity is also checked on its own against dump texts.
 */
#include <gtest/gtest.h>

#include "app/activity_tab.h"
#include "tests/app/tab_window.h"
#include "platform/text.h"
#include "tests/support/files.h"

namespace {

// The leading blank lets these be appended straight after "-s " and a serial.
constexpr const char* kFocusedQuery = " shell dumpsys activity activities | grep mFocusedActivity";
constexpr const char* kResumedQuery = " shell dumpsys activity activities | grep ResumedActivity";
// The full-width colons and CRLF are part of the text, so the box is compared with it byte for
// byte.
constexpr const char* kBadField =
    "Activity： 包名与类名错误！ \r\n正确格式为：【包名/类名】com.tencent.mm/.ui.LauncherUI";

class ActivityTab : public TabWindowTest {
 protected:
  ControlRef output() const { return mainWindow[MainControl::编辑框EX2]; }
  ControlRef field() const { return mainWindow[MainControl::编辑框EX3]; }

  // Waiting for the latest worker makes the output and field final before any check; a press that
  // starts no worker leaves the previous one, which has ended.
  void press(MainControl button) {
    click(button, 3);
    EXPECT_TRUE(waitForWorker(latestActivityWorker()));
  }
};

TEST_F(ActivityTab, FieldSplitsIntoPackageAndClassOrShowsTheFormatMessage) {
  // As the table shows, only the part up to a second slash is started, an empty package ("/.Main")
  // still starts, while a text with no slash or nothing after its only slash gets the message.
  struct {
    const char* field;
    const char* started;  // after "shell am start -n "; nullptr: the format message
  } cases[] = {
      {"com.example/.Main", "com.example/.Main"},
      {"com.example/.Main/extra", "com.example/.Main"},
      {"com.example/", nullptr},
      {"/.Main", "/.Main"},
      {"com.example//.Main", "com.example/"},
      {"  com.example/.Main  ", "com.example/.Main"},
      {"　com.example/.Main　", "com.example/.Main"},
      {"com.example", nullptr},
      {"", nullptr},
      // Pasted command lines lose their leading command words.
      {"adb shell am start -n com.example/.Main", "com.example/.Main"},
      {"ADB Shell AM Start -N  com.example/.Main", "com.example/.Main"},
      {"am start -n com.example/.Main", "com.example/.Main"},
      {"start.here/.Main", "start.here/.Main"},  // a word only counts with a blank after it
  };
  // One prefix rule answers every start, so each case's exact argument is read from runs().back().
  fake.on(Match::prefix("-s SER shell am start -n "), Reply().out("Starting: Intent { cmp=... }\r\n"));
  for (auto c : cases) {
    // The count before the press lets each case prove that exactly one start ran, or none.
    int before = fake.runCount(Match::prefix("-s SER shell am start"));
    field().setText(c.field);
    // A known "before" proves the press rewrote the box, also where the message is expected.
    output().setText("before");
    press(MainControl::按钮EX5);
    if (c.started) {
      EXPECT_EQ(output().text(), "Starting: Intent { cmp=... }\r\n") << c.field;
      ASSERT_FALSE(fake.runs().empty());
      EXPECT_EQ(fake.runs().back().args, std::string("-s SER shell am start -n ") + c.started) << c.field;
      EXPECT_EQ(fake.runCount(Match::prefix("-s SER shell am start")), before + 1) << c.field;
    } else {
      EXPECT_EQ(output().text(), kBadField) << c.field;
      EXPECT_EQ(fake.runCount(Match::prefix("-s SER shell am start")), before) << c.field;
    }
  }
}

TEST_F(ActivityTab, AStartThatFailsShowsTheErrorText) {
  // A nonzero exit still shows adb's output as it came.
  fake.on("-s SER shell am start -n com.example/.Main", Reply().out("error: device offline\r\n").exit(1));
  field().setText("com.example/.Main");
  press(MainControl::按钮EX5);
  EXPECT_EQ(output().text(), "error: device offline\r\n");
}

TEST_F(ActivityTab, ForegroundQueryFillsTheFieldFromTheFirstMatchOrTheResumedActivity) {
  // The two lines name different activities, so the "two lines" case proves the first match wins.
  const std::string line1 = "  mFocusedActivity: ActivityRecord{41b2c3d0 u0 com.example/.Main t12}\r\n";
  const std::string line2 = "  mFocusedActivity: ActivityRecord{5a0e9f11 u0 com.other/.Second t13}\r\n";
  struct {
    const char* name;
    Reply focused;
    Reply resumed;
    const char* field;  // afterwards
    std::string shown;  // in the output box afterwards
    // Whether the resumed query must run: the cases expect it whenever the focused query yields no
    // activity, whether adb failed or its output matched nothing.
    bool resumedAsked;
  } cases[] = {
      {"one line", Reply().out(line1), Reply(), "com.example/.Main", line1, false},
      {"two lines", Reply().out(line1 + line2), Reply(), "com.example/.Main", line1 + line2, false},
      {"Android 7", Reply().outFile(fixturePath("activities_focused_android7.txt")), Reply(),
       "com.example.notes/.MainActivity", readFixture("activities_focused_android7.txt"), false},
      {"no match anywhere", Reply().out("  mFocusedStack=ActivityStack{1 stackId=0}\r\n"), Reply().exit(1), "keep/.Me",
       "", true},
      {"adb error", Reply().out("error: device offline\r\n").exit(1),
       Reply().out("error: device offline\r\n").exit(1), "keep/.Me", "error: device offline\r\n", true},
      {"Android 10", Reply().exit(1), Reply().outFile(fixturePath("activities_resumed_android10.txt")),
       "com.android.settings/.Settings", readFixture("activities_resumed_android10.txt"), true},
      {"Android 14", Reply().exit(1), Reply().outFile(fixturePath("activities_resumed_android14.txt")),
       "com.android.chrome/com.google.android.apps.chrome.Main", readFixture("activities_resumed_android14.txt"),
       true},
  };
  // Rules are keyed by the whole argument text, so a fresh serial keeps earlier cases' rules from
  // answering.
  for (auto& c : cases) {
    // A device of its own per case, so that each case has its own rules.
    DeviceRecord device;
    device.online = 1;
    // The serial numbers follow the list's size, so each appended device gets one not used before.
    device.serial = std::string("CASE") + text::fromInt(devices->size() + 1);
    currentDeviceIndex = devices->append(device);
    std::string focused = "-s " + device.serial + kFocusedQuery;
    std::string resumed = "-s " + device.serial + kResumedQuery;
    fake.on(focused, c.focused);
    fake.on(resumed, c.resumed);
    field().setText("keep/.Me");
    press(MainControl::按钮EX6);
    EXPECT_EQ(field().text(), c.field) << c.name;
    EXPECT_EQ(output().text(), c.shown) << c.name;
    // The focused query runs exactly once per press in every case.
    EXPECT_EQ(fake.runCount(focused), 1) << c.name;
    EXPECT_EQ(fake.runCount(resumed), c.resumedAsked ? 1 : 0) << c.name;
  }
  // Every adb run met a rule, so no query beyond the scripted ones was made.
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

// A topResumedActivity record wins over any mResumedActivity; among mResumedActivity lines the
// first wins; a bare "ResumedActivity" matches neither name; and a record ending in " f}" counts
// as finishing and yields "".
TEST(ResumedActivity, TheTopResumedRecordComesBeforeAnyOther) {
  struct {
    const char* text;
    const char* activity;
  } cases[] = {
      {"    mResumedActivity: ActivityRecord{1 u0 a.b/.Old t1}\r\n"
       "    topResumedActivity=ActivityRecord{2 u0 c.d/.Top t2}\r\n",
       "c.d/.Top"},
      {"    mResumedActivity: ActivityRecord{1 u0 a.b/.First t1}\r\n"
       "    mResumedActivity: ActivityRecord{2 u0 c.d/.Second t2}\r\n",
       "a.b/.First"},
      {"  ResumedActivity: ActivityRecord{1 u0 a.b/.Only t1}\r\n", ""},  // neither name
      {"    topResumedActivity=ActivityRecord{1 u0 a.b/.Gone t1 f}}\r\n", ""},  // finishing
  };
  for (auto c : cases) EXPECT_EQ(resumedActivity(c.text), c.activity) << c.text;
}

// Indices 0 and 2 name no valid current device.
TEST_F(ActivityTab, WithoutAValidCurrentDeviceTheButtonsDoNothing) {
  // A known latest worker, whatever ran before in this process: a start
  // whose field is no package/class, which runs no adb. A stop request marks
  // it, so that a worker started later would show.
  field().setText("no class");
  press(MainControl::按钮EX5);
  ASSERT_TRUE(latestActivityWorker());
  // If a later click started a worker, latestActivityWorker would return that new, unmarked one
  // and stopRequested would turn false.
  latestActivityWorker().requestStop();

  for (int index : {0, 2}) {
    currentDeviceIndex = index;
    field().setText("com.example/.Main");
    output().setText("before");
    click(MainControl::按钮EX5, 3);
    click(MainControl::按钮EX6, 3);
    EXPECT_TRUE(latestActivityWorker().stopRequested()) << index;
    EXPECT_EQ(output().text(), "before");
    EXPECT_EQ(field().text(), "com.example/.Main");
  }
  // The priming press ran no adb either, so the run list must be empty.
  EXPECT_TRUE(fake.runs().empty());
}

}  // namespace
