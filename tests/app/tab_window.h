// The main window loaded with fresh global objects, the fake adb as the adb
// program and one online device "SER" selected, for the tests of its tabs.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "app/device_state.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/rw_lock.h"
#include "bridge/adb_client.h"
#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/app/main_window_without_poller.h"
#include "tests/support/fake_adb.h"
#include "tests/support/message_pump.h"

inline const int kWaitMs = kPumpWaitMs;

// Waits for a worker while serving the writes it sends to the window.
inline bool waitForWorker(Worker worker) {
  return pumpUntil([&] { return worker.finished(); });
}

class TabWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createGlobals();
    initLockModule();
    ASSERT_TRUE(adbClient->setAdbPath(FakeAdb::programPath()));
    ASSERT_TRUE(loadMainWindowWithoutPoller());
    processPendingEvents();
    DeviceRecord online;
    online.online = 1;
    online.serial = "SER";
    devices->append(online);
    DeviceRecord offline;
    offline.serial = "GONE";
    devices->append(offline);
    currentDeviceIndex = 1;
  }

  void TearDown() override {
    // The workers use the global objects: they must end before those go.
    EXPECT_TRUE(stopAllWorkers(kWaitMs));
    destroyAndWait(mainWindow);
    currentDeviceIndex = 0;
    destroyGlobals();
  }

  // As the user does it: the control's tab is shown, then the button pressed.
  static void click(MainControl button, int tab) {
    mainWindow[MainControl::选择夹EX1].setCurrentTab(tab);
    SendMessageW(mainWindow[button].handle(), BM_CLICK, 0, 0);
  }

  FakeAdb fake;
};
