/*
 * Tests for the app tab's package list 超级列表框EX1: three listing buttons fill numbered rows from `pm
 * list packages -f`, 按钮EX4 fills each row's class from the monkey launcher listing or a package
 * dump, and a double-click starts the selected row's app. Rows are read and written as four
 * strings, with rows and columns counted from 1. Listings and class fills report through
 * packageListWorker, starts through appStartWorker. Gate files hold a fake reply until the test
 * writes them, which lets the tests order workers' answers and check that a superseded worker
 * writes nothing.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "app/app_tab.h"
#include "tests/app/tab_window.h"
#include "tests/support/files.h"

namespace {

constexpr const char* kAll = "-s SER shell pm list packages -f";
constexpr const char* kThirdParty = "-s SER shell pm list packages -3 -f";
constexpr const char* kSystem = "-s SER shell pm list packages -s -f";
constexpr const char* kMonkey = "-s SER shell monkey -c android.intent.category.LAUNCHER -v -v -v 0";

using Row = std::vector<std::string>;  // the four cells

class AppTab : public TabWindowTest {
 protected:
  // Static, so the static helpers below can use the list without a fixture instance.
  static ControlRef list() { return mainWindow[MainControl::超级列表框EX1]; }

  static std::vector<Row> rows() {
    std::vector<Row> all;
    for (int r = 1; r <= list().rowCount(); ++r)
      all.push_back({list().cell(r, 1), list().cell(r, 2), list().cell(r, 3), list().cell(r, 4)});
    return all;
  }

  static void putRows(const std::vector<Row>& wanted) {
    list().deleteAllRows();
    for (const Row& row : wanted) {
      int r = list().appendRow();
      // appendRow returns the new row's number; columns 1 to 4 take row[0] to row[3].
      for (int c = 1; c <= 4; ++c) list().setCell(r, c, row[static_cast<size_t>(c - 1)]);
    }
  }

  // Presses a button of the tab and waits for the listing or class fill it started.
  static void pressAndWait(MainControl button) {
    // Listings and class fills share one worker slot, so the same wait serves every button.
    click(button, 4);
    EXPECT_TRUE(waitForWorker(packageListWorker()));
  }

  // A double-click on the list where the row's middle lies (row 0: below the rows).
  static void doubleClickRow(int row) {
    // The same tab number the buttons are clicked on.
    mainWindow[MainControl::选择夹EX1].setCurrentTab(4);
    HWND h = list().handle();
    LPARAM at;
    if (row > 0) {
      // LVM_GETITEMRECT reads the wanted part from left, hence LVIR_BOUNDS there; items count from
      // 0, rows from 1.
      RECT r{LVIR_BOUNDS};
      SendMessageW(h, LVM_GETITEMRECT, static_cast<WPARAM>(row - 1), reinterpret_cast<LPARAM>(&r));
      at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
    } else {
      RECT client;
      GetClientRect(h, &client);
      // Ten pixels above the client area's bottom, below the few rows these tests put in.
      at = MAKELPARAM(10, client.bottom - 10);
    }
    // The whole down, up, double-click, up sequence of a real double-click, sent straight to the
    // list's window.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(h, WM_LBUTTONUP, 0, at);
  }
};

// Paths lose "package:/" and the package after "=" fills column 2, as the one-line system case
// shows: "package:/system/app/Bluetooth/Bluetooth.apk=com.android.bluetooth" becomes
// "com.android.bluetooth" and "system/app/Bluetooth/Bluetooth.apk"; the class column starts empty.
const std::vector<Row> kThreeApps = {
    {"1", "com.example.notes", "", "data/app/com.example.notes-1/base.apk"},
    {"2", "com.example.maps", "", "data/app/com.example.maps-2/base.apk"},
    {"3", "com.example.chat", "", "data/app/com.example.chat-1/base.apk"},
};

TEST_F(AppTab, EachButtonListsItsPackagesNumberedInTheManagersOrder) {
  fake.on(kAll, Reply().outFile(fixturePath("pm_list_packages_all.txt")));
  fake.on(kThirdParty, Reply().outFile(fixturePath("pm_list_packages_third_party_three.txt")));
  fake.on(kSystem, Reply().out("package:/system/app/Bluetooth/Bluetooth.apk=com.android.bluetooth\r\n"));
  struct {
    MainControl button;
    std::vector<Row> rows;
  } cases[] = {
      {MainControl::按钮EX2, kThreeApps},
      {MainControl::按钮EX3, {{"1", "com.android.bluetooth", "", "system/app/Bluetooth/Bluetooth.apk"}}},
      {MainControl::按钮EX1,
       {{"1", "com.android.bluetooth", "", "system/app/Bluetooth/Bluetooth.apk"},
        {"2", "com.android.settings", "", "system/priv-app/Settings/Settings.apk"},
        {"3", "com.example.notes", "", "data/app/com.example.notes-1/base.apk"},
        {"4", "com.example.maps", "", "data/app/com.example.maps-2/base.apk"}}},
  };
  for (auto& c : cases) {
    // A row with a class in it proves a listing replaces the rows and clears the class column.
    putRows({{"9", "old.row", "old.Class", "old/path.apk"}});
    pressAndWait(c.button);
    // The first row's package names the failing case.
    EXPECT_EQ(rows(), c.rows) << list().cell(1, 2);
  }
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

TEST_F(AppTab, ListingsThatFindNothingLeaveTheListEmpty) {
  // An empty answer and a failing adb both leave no row.
  fake.on(kThirdParty, Reply());                               // no user-installed package
  fake.on(kSystem, Reply().out("error: closed\r\n").exit(1));  // adb fails
  for (MainControl button : {MainControl::按钮EX2, MainControl::按钮EX3}) {
    putRows(kThreeApps);
    pressAndWait(button);
    EXPECT_EQ(list().rowCount(), 0);
  }
}

TEST_F(AppTab, ClassFillWritesEachRowsLauncherActivity) {
  fake.on(kMonkey, Reply().outFile(fixturePath("monkey_launchers.txt")));
  fake.on("-s SER shell dumpsys package com.example.maps", Reply().outFile(fixturePath("dumpsys_package_filter.txt")));
  // Any other package gets an empty dump.
  fake.on(Match::prefix("-s SER shell dumpsys package "), Reply());
  putRows({{"1", "com.example.notes", "", "p1"}, {"2", "com.example.maps", "stale", "p2"}, {"3", "com.nothing", "", "p3"}});
  pressAndWait(MainControl::按钮EX4);
  EXPECT_EQ(list().cell(1, 3), "com.example.notes.MainActivity");
  // The listing lacks maps and its dump has no launcher filter for it: the
  // stale class is cleared.
  EXPECT_EQ(list().cell(2, 3), "");
  EXPECT_EQ(list().cell(3, 3), "");
  // The launcher listing runs once per row, three times, although every answer is the same.
  EXPECT_EQ(fake.runCount(kMonkey), 3);
  EXPECT_EQ(fake.runCount("-s SER shell dumpsys package com.example.maps"), 1);
  EXPECT_EQ(fake.runCount("-s SER shell dumpsys package com.nothing"), 1);
  // notes is found in the launcher listing, so no dump is asked for it; maps and com.nothing are
  // not, so each is dumped once.
  EXPECT_TRUE(fake.neverRan("-s SER shell dumpsys package com.example.notes"));
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

TEST_F(AppTab, ClassFillOnAnEmptyListRunsNothing) {
  pressAndWait(MainControl::按钮EX4);
  EXPECT_EQ(list().rowCount(), 0);
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(AppTab, DoubleClickStartsTheRowsAppLookingTheClassUpOnlyWhenItIsEmpty) {
  fake.on(kMonkey, Reply().outFile(fixturePath("monkey_launchers.txt")));
  fake.on(Match::prefix("-s SER shell am start -n "), Reply().out("Starting: Intent { }\r\n"));
  // Row 1 already has a class and starts without a lookup; row 2 has none and needs one launcher
  // lookup.
  putRows({{"1", "com.example.notes", ".Known", "p1"}, {"2", "com.example.notes", "", "p2"}});
  struct {
    int row;
    const char* started;  // nullptr: nothing
    int lookups;
  } cases[] = {
      {1, "-s SER shell am start -n com.example.notes/.Known", 0},
      {2, "-s SER shell am start -n com.example.notes/com.example.notes.MainActivity", 1},
      {0, nullptr, 0},  // below the rows: no row is selected
  };
  for (auto c : cases) {
    int monkeyBefore = fake.runCount(kMonkey);
    int startsBefore = fake.runCount(Match::prefix("-s SER shell am start"));
    doubleClickRow(c.row);
    EXPECT_EQ(list().selectedRow(), c.row);
    Worker start = appStartWorker();
    // The start worker may be empty only where nothing should start.
    ASSERT_TRUE(start || !c.started) << c.row;
    EXPECT_TRUE(waitForWorker(start));
    EXPECT_EQ(fake.runCount(kMonkey), monkeyBefore + c.lookups) << c.row;
    if (c.started) {
      EXPECT_EQ(fake.runs().back().args, c.started) << c.row;
      EXPECT_EQ(fake.runCount(Match::prefix("-s SER shell am start")), startsBefore + 1) << c.row;
    } else {
      EXPECT_EQ(fake.runCount(Match::prefix("-s SER shell am start")), startsBefore) << c.row;
    }
  }
  // The class looked up for row 2 is used for its start but never written into the row.
  EXPECT_EQ(list().cell(2, 3), "");  // the class found served that start only
}

TEST_F(AppTab, TheSecondOfTwoListingsStartedBackToBackIsTheOneShown) {
  std::string gate = fake.file("open");
  // The full listing's reply waits until the gate file is written.
  fake.on(kAll, Reply().gate(gate).outFile(fixturePath("pm_list_packages_all.txt")));
  fake.on(kThirdParty, Reply().outFile(fixturePath("pm_list_packages_third_party_three.txt")));
  click(MainControl::按钮EX1, 4);
  Worker first = packageListWorker();
  // The second listing starts only once the first one's adb has run and is held at the gate.
  ASSERT_TRUE(pumpUntil([&] { return fake.ran(kAll); }));
  pressAndWait(MainControl::按钮EX2);
  // Released after the second listing is shown: the list still holding kThreeApps proves the late
  // answer was dropped.
  writeFileBytes(gate, "");  // the first listing's answer arrives late
  EXPECT_TRUE(waitForWorker(first));
  EXPECT_EQ(rows(), kThreeApps);
}

TEST_F(AppTab, AClassFillOvertakenByANewListingWritesNoClass) {
  std::string gate = fake.file("open");
  fake.on(kMonkey, Reply().gate(gate).outFile(fixturePath("monkey_launchers.txt")));
  fake.on(kThirdParty, Reply().outFile(fixturePath("pm_list_packages_third_party_three.txt")));
  putRows({{"1", "com.example.notes", "", "p1"}});
  click(MainControl::按钮EX4, 4);
  Worker fill = packageListWorker();
  ASSERT_TRUE(pumpUntil([&] { return fake.ran(kMonkey); }));
  // The new listing puts the same package into row 1 again.
  pressAndWait(MainControl::按钮EX2);
  writeFileBytes(gate, "");
  EXPECT_TRUE(waitForWorker(fill));
  // Row 1's class stays empty, so the fill released late wrote nothing.
  EXPECT_EQ(rows(), kThreeApps);
}

TEST_F(AppTab, WithoutAValidCurrentDeviceNothingRuns) {
  // Known latest workers, whatever ran before in this process: a class fill
  // of an empty list and a double-click on no row, which run no adb. A stop
  // request marks them, so that a worker started later would show.
  pressAndWait(MainControl::按钮EX4);
  doubleClickRow(0);
  ASSERT_TRUE(appStartWorker());
  EXPECT_TRUE(waitForWorker(appStartWorker()));
  // A click that started a new worker would replace these marked ones, and stopRequested would
  // turn false.
  for (const Worker& known : {packageListWorker(), appStartWorker()}) known.requestStop();

  putRows(kThreeApps);
  // A selected row makes the double-click below one that would start an app on a valid device.
  list().selectRow(1);
  for (int index : {0, 2}) {
    currentDeviceIndex = index;
    for (MainControl b : {MainControl::按钮EX1, MainControl::按钮EX2, MainControl::按钮EX3, MainControl::按钮EX4})
      click(b, 4);
    doubleClickRow(1);
    EXPECT_TRUE(packageListWorker().stopRequested()) << index;
    EXPECT_TRUE(appStartWorker().stopRequested()) << index;
  }
  // Neither the listings nor the class fill touched the rows.
  EXPECT_EQ(rows(), kThreeApps);
  EXPECT_TRUE(fake.runs().empty());
}

}  // namespace
