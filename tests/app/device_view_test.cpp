// The live device view as a whole: the main window in this process, its
// poller and workers running the scripted fake adb.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/device_poller.h"
#include "app/device_state.h"
#include "app/device_view.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "app/rw_lock.h"
#include "bridge/adb_client.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/message_pump.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait.h"

namespace {

using namespace std::string_literals;

const int kWaitMs = kEventWaitMs;

std::string listing(const std::string& lines) { return "List of devices attached\r\n" + lines + "\r\n"; }

std::string battery(const std::string& status, const std::string& level) {
  return "Current Battery Service state:\r\n  AC powered: false\r\n  USB powered: true\r\n"
         "  status: " + status + "\r\n  health: 2\r\n  present: true\r\n  level: " + level +
         "\r\n  scale: 100\r\n";
}

// Valid PNGs that differ from the program's own pictures and from each
// other: the screens of two devices.
std::string screenshotPath() { return programDirectory() + "\\Image\\connect_succeed_kj.png"; }
std::string otherScreenshotPath() { return programDirectory() + "\\Image\\connect_succeed_g.png"; }
Bytes fileBytes(const std::string& path) {
  std::string b = readFileBytes(path);
  return Bytes(b.begin(), b.end());
}
Bytes screenshotBytes() { return fileBytes(screenshotPath()); }
Bytes otherScreenshotBytes() { return fileBytes(otherScreenshotPath()); }

// Waits, handling none of this thread's messages, until another thread has
// sent it one: a worker then waits in its write to the window.
bool waitForASentMessage(int timeoutMs) {
  DWORD start = GetTickCount();
  while (!(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE)) {
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
    Sleep(5);
  }
  return true;
}

Match forDevice(const std::string& serial, const std::string& args) { return Match::exact("-s " + serial + " " + args); }

class DeviceViewTest : public ::testing::Test {
 protected:
  // Everything a device answers besides its listing.
  void scriptDevice(const std::string& serial, const std::string& model, const Reply& batteryReply,
                    const std::string& getprop = readFixture("getprop_listing.txt"),
                    const Reply& screenshot = Reply().delay(50).outFile(screenshotPath())) {
    fake->on(forDevice(serial, "shell getprop ro.product.model"), Reply().out(model + "\r\n"));
    fake->on(forDevice(serial, "shell getprop"), Reply().out(getprop));
    fake->on(forDevice(serial, "shell wm size"), Reply().out("Physical size: 1080x2400\r\n"));
    fake->on(forDevice(serial, "shell dumpsys battery"), batteryReply);
    fake->on(forDevice(serial, "shell screencap -p"), screenshot);
  }

  void open() {
    createGlobals();
    initLockModule();
    ASSERT_TRUE(adbClient->setAdbPath(FakeAdb::programPath()));
    loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
  }

  void TearDown() override {
    destroyAndWait(mainWindow);
    EXPECT_TRUE(stopAllWorkers(kWaitMs));
    destroyGlobals();
    currentDeviceIndex = 0;
    pollPaused = 0;
  }

  bool waitForDevicesRuns(int count) {
    return pumpUntil([&] { return fake->runCount("devices") >= count; });
  }

  static ControlRef list() { return mainWindow[MainControl::图标列表_设备]; }
  static ControlRef at(MainControl id) { return mainWindow[id]; }

  static void expectItem(int item, const std::string& model, bool online) {
    EXPECT_EQ(list().itemText(item, kModelText), model) << item;
    EXPECT_EQ(list().itemText(item, kStateText), online ? "已成功连接" : "未连接到设备") << item;
    EXPECT_EQ(list().itemPicture(item, kStatePicture), stateImages->handle(online ? 1 : 2)) << item;
  }

  // A real click: the left button released over the item.
  static void click(int item) {
    int itemHeight = 59;  // the layout's lowest element ends at 55, plus 4
    SendMessageW(list().handle(), WM_LBUTTONUP, 0, MAKELPARAM(60, itemHeight * (item - 1) + 20));
  }

  // One fake at a time; a test that needs a fresh one makes it anew.
  std::optional<FakeAdb> fake{std::in_place};
};

TEST_F(DeviceViewTest, NoDeviceAtStartLeavesEverythingEmpty) {
  fake->on("devices", Reply().out(listing("")));
  open();
  ASSERT_TRUE(waitForDevicesRuns(2));
  EXPECT_EQ(list().itemCount(), 0);
  EXPECT_EQ(devices->size(), 0);
  EXPECT_EQ(currentDeviceIndex, 0);
  EXPECT_EQ(at(MainControl::标签EX2).text(), "");
  EXPECT_TRUE(at(MainControl::选择框EX1).ticked());
  EXPECT_TRUE(fake->unscriptedRuns().empty());
}

TEST_F(DeviceViewTest, TheFirstDeviceIsSelectedAndShownWithItsBatteryAndScreen) {
  fake->on("devices", Reply().out(listing("SER1\tdevice\r\n")));
  // The first screenshot waits, so that the placeholder can be seen.
  std::string gate = fake->file("screen-gate");
  scriptDevice("SER1", "KP-7 Pro", Reply().out(battery("2", "57")), readFixture("getprop_listing.txt"),
               Reply().gate(gate).outFile(screenshotPath()));
  open();
  ASSERT_TRUE(pumpUntil([] { return !at(MainControl::编辑框EX1).text().empty(); }));
  expectItem(1, "KP-7 Pro", true);
  EXPECT_EQ(currentDeviceIndex, 1);
  EXPECT_EQ(at(MainControl::标签EX3).text(), "硬件信息");
  EXPECT_EQ(at(MainControl::标签EX2).text(), "Kestrel KP-7 Pro (张三的手机)");
  EXPECT_EQ(at(MainControl::编辑框EX1).text(),
            "品牌：Kestrel\r\n\r\n型号：KP-7 Pro\r\n\r\n手机名称：张三的手机\r\n\r\n屏幕分辨率：1080x2400\r\n\r\n"
            "处理器：arm64-v8a\r\n\r\n安卓版本：13\r\n\r\n版本号：KP7-13.0.2.0\r\n\r\nSIM卡状态：CMCC\r\n\r\n"
            "基带版本：MPSS.HI.4.3.1-00123-GEN_PACK-1\r\n\r\n内核版本：5.10.149-android13-4-00003\r\n\r\n"
            "Android安全补丁基本：2023-09-01\r\n");
  EXPECT_EQ(devices->at(1)->screenSize, "1080x2400");
  EXPECT_EQ(at(MainControl::图片框EX1).picture(), pictureBytes(kPhonePng, kPhonePngSize));

  ASSERT_TRUE(pumpUntil([] { return at(MainControl::标签EX4).text() == "57%"; }));
  EXPECT_EQ(at(MainControl::图片框EX2).picture(), pictureBytes(kBatteryChargingGif, kBatteryChargingGifSize));
  EXPECT_TRUE(at(MainControl::图片框EX2).animated());
  EXPECT_TRUE(at(MainControl::图片框EX2).visible());
  EXPECT_TRUE(at(MainControl::标签EX4).visible());

  writeFileBytes(gate, "");
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::图片框EX1).picture() == screenshotBytes(); }));
  EXPECT_EQ(fake->runCount(forDevice("SER1", "shell getprop")), 1);
  EXPECT_TRUE(fake->unscriptedRuns().empty());
}

TEST_F(DeviceViewTest, TheBatteryDisplayFollowsTheStatus) {
  struct Case {
    const char* name;
    Reply reply;
    bool charging;
    const char* label;  // after the first pass
    bool shown;
  };
  const Case cases[] = {
      {"not charging", Reply().out(battery("3", "80")), false, "80%", true},
      {"query fails", Reply().out("error: closed\r\n").exit(1), false, "88%", false},
      // An old device's shell ends each line in CR CR LF.
      {"old device", Reply().out("  status: 2\r\r\n  level: 67\r\r\n"), true, "67%", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reset();
    fake.emplace();
    // Listed only once the label holds what a failing query must keep.
    std::string listGate = fake->file("list-gate");
    fake->on("devices", Reply().gate(listGate).out(listing("SER1\tdevice\r\n")));
    fake->on(forDevice("SER1", "shell getprop ro.product.model"), Reply().out("KP-7\r\n"));
    fake->on(forDevice("SER1", "shell dumpsys battery"), c.reply);
    fake->on(Match::regex("."), Reply());
    open();
    at(MainControl::标签EX4).setText("88%");  // what a failing query must keep
    writeFileBytes(listGate, "");
    // The picture animates until the first pass says otherwise.
    ASSERT_TRUE(pumpUntil([&] {
      return at(MainControl::图片框EX2).animated() == c.charging && at(MainControl::标签EX4).text() == c.label;
    }));
    EXPECT_EQ(at(MainControl::图片框EX2).picture(),
              c.charging ? pictureBytes(kBatteryChargingGif, kBatteryChargingGifSize)
                         : pictureBytes(kBatteryPng, kBatteryPngSize));
    EXPECT_EQ(at(MainControl::图片框EX2).animated(), c.charging);
    EXPECT_EQ(at(MainControl::标签EX4).text(), c.label);
    EXPECT_EQ(at(MainControl::标签EX4).visible(), c.shown);
    TearDown();
  }
}

TEST_F(DeviceViewTest, UnpluggedThenReplugged) {
  // Each listing after the first waits for its gate, so that every state in
  // between can be looked at, however slow the machine.
  std::string offlineGate = fake->file("offline-gate");
  std::string goneGate = fake->file("gone-gate");
  std::string backGate = fake->file("back-gate");
  fake->on("devices")
      .reply(Reply().out(listing("SER1\tdevice\r\n")))
      .reply(Reply().gate(offlineGate).out(listing("SER1\toffline\r\n")))
      .reply(Reply().gate(goneGate).out(listing("")))
      .reply(Reply().gate(backGate).out(listing("SER1\tdevice\r\n")));
  fake->on(forDevice("SER1", "shell getprop ro.product.model"))
      .reply(Reply().out("First\r\n"))
      .reply(Reply().out("Second\r\n"));
  scriptDevice("SER1", "unused", Reply().out(battery("3", "50")));
  open();
  ASSERT_TRUE(pumpUntil([] {
    return at(MainControl::标签EX4).text() == "50%" && at(MainControl::图片框EX1).picture() == screenshotBytes();
  }));
  const std::string headline = at(MainControl::标签EX2).text();
  const std::string lines = at(MainControl::编辑框EX1).text();
  ASSERT_FALSE(lines.empty());

  // Listed as offline while its entry is online: the entry keeps its record
  // (model and screen size) and its item, and its workers go on.
  writeFileBytes(offlineGate, "");
  ASSERT_TRUE(waitForDevicesRuns(3));  // the poller is past that pass
  expectItem(1, "First", true);
  DevicePtr entry = devices->at(1);
  EXPECT_EQ(entry->model, "First");
  EXPECT_EQ(entry->screenSize, "1080x2400");
  ASSERT_EQ(entry->online, 1);
  int shots = fake->runCount(forDevice("SER1", "shell screencap -p"));
  ASSERT_TRUE(pumpUntil([&] { return fake->runCount(forDevice("SER1", "shell screencap -p")) > shots; }));

  // Gone: the item shows it offline with its model; the preview and the
  // battery monitor end by themselves; the panel keeps its lines and picture
  // and the battery display its last state.
  writeFileBytes(goneGate, "");
  ASSERT_TRUE(pumpUntil([] { return list().itemText(1, kStateText) == "未连接到设备"; }));
  expectItem(1, "First", false);
  EXPECT_EQ(currentDeviceIndex, 1);
  // The battery monitor looks at the device once a pass, every 10 seconds.
  ASSERT_TRUE(pumpUntil([] { return runningWorkerCount() == 1; }));  // the poller alone
  EXPECT_EQ(at(MainControl::标签EX2).text(), headline);
  EXPECT_EQ(at(MainControl::编辑框EX1).text(), lines);
  EXPECT_TRUE(at(MainControl::图片框EX1).picture() == screenshotBytes());
  EXPECT_EQ(at(MainControl::标签EX4).text(), "50%");
  EXPECT_TRUE(at(MainControl::标签EX4).visible());
  EXPECT_TRUE(at(MainControl::图片框EX2).visible());
  EXPECT_TRUE(at(MainControl::图片框EX2).picture() == pictureBytes(kBatteryPng, kBatteryPngSize));

  // Back: the entry is replaced by the new record and the item shows it
  // online; the poller neither shows the panel again nor starts workers.
  writeFileBytes(backGate, "");
  ASSERT_TRUE(waitForDevicesRuns(5));  // the poller is past that pass
  expectItem(1, "Second", true);
  EXPECT_EQ(devices->size(), 1);
  EXPECT_EQ(devices->at(1)->model, "Second");
  EXPECT_EQ(devices->at(1)->online, 1);
  EXPECT_EQ(list().itemCount(), 1);
  EXPECT_EQ(fake->runCount(forDevice("SER1", "shell getprop")), 1);
  EXPECT_EQ(runningWorkerCount(), 1);
}

TEST_F(DeviceViewTest, UnauthorizedFirstThenAllowed) {
  fake->on("devices")
      .reply(Reply().out(listing("SER1\tunauthorized\r\n")))
      .reply(Reply().out(listing("SER1\tdevice\r\n")));
  scriptDevice("SER1", "KP-7", Reply().out(battery("3", "50")));
  open();
  ASSERT_TRUE(pumpUntil([] { return list().itemCount() == 1; }));
  expectItem(1, "", false);
  ASSERT_TRUE(pumpUntil([] { return list().itemText(1, kStateText) == "已成功连接"; }));
  expectItem(1, "KP-7", true);
  EXPECT_EQ(currentDeviceIndex, 1);
  // Entry 1 was chosen while offline, so nothing was shown and nothing is
  // later: not even once the poller is past the pass that found it online.
  ASSERT_TRUE(waitForDevicesRuns(3));
  EXPECT_TRUE(fake->neverRan(forDevice("SER1", "shell getprop")));
  EXPECT_EQ(at(MainControl::标签EX2).text(), "");
}

TEST_F(DeviceViewTest, ClicksChooseAnotherDeviceAndOnlyItsWorkersRun) {
  fake->on("devices", Reply().out(listing("SER1\tdevice\r\nSER2\tdevice\r\n")));
  // A's battery passes after its first wait for a gate, so that once A is
  // shown only A's preview writes to the window. (Rules answer in the order
  // they were added, so this one comes before scriptDevice's.)
  std::string alphaBatteryGate = fake->file("alpha-battery-gate");
  fake->on(forDevice("SER1", "shell dumpsys battery"))
      .reply(Reply().out(battery("2", "41")))
      .reply(Reply().gate(alphaBatteryGate).out(battery("2", "41")));
  scriptDevice("SER1", "Alpha", Reply());
  std::string betaBatteryGate = fake->file("beta-battery-gate");
  std::string betaScreenGate = fake->file("beta-screen-gate");
  scriptDevice("SER2", "Beta", Reply().gate(betaBatteryGate).out(battery("3", "92")),
               "[ro.product.brand]: [Other]\r\n[ro.product.model]: [Beta]\r\n",
               Reply().gate(betaScreenGate).delay(50).outFile(otherScreenshotPath()));
  open();
  ASSERT_TRUE(pumpUntil([] {
    return list().itemCount() == 2 && at(MainControl::标签EX4).text() == "41%" &&
           at(MainControl::图片框EX1).picture() == screenshotBytes();
  }));
  expectItem(1, "Alpha", true);
  expectItem(2, "Beta", true);
  EXPECT_EQ(currentDeviceIndex, 1);

  // The click comes while A's preview holds a finished screenshot of A and
  // waits to show it: that screenshot must not reach the panel of B.
  ASSERT_TRUE(waitForASentMessage(kWaitMs));
  click(2);
  EXPECT_EQ(currentDeviceIndex, 2);
  EXPECT_EQ(at(MainControl::标签EX2).text(), "Other Beta ()");
  // Hidden until the new device's first status arrives.
  EXPECT_FALSE(at(MainControl::图片框EX2).visible());
  EXPECT_FALSE(at(MainControl::标签EX4).visible());
  ASSERT_TRUE(pumpUntil([&] { return runningWorkerCount() == 3; }));  // the poller and B's two
  // A's workers have ended, and B's screen is held back: the placeholder stays.
  Bytes shown = at(MainControl::图片框EX1).picture();
  EXPECT_FALSE(shown == screenshotBytes()) << "a screenshot of A reached the panel of B";
  EXPECT_TRUE(shown == pictureBytes(kPhonePng, kPhonePngSize));
  writeFileBytes(betaScreenGate, "");
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::图片框EX1).picture() == otherScreenshotBytes(); }));
  // While B's preview goes on, A's does not.
  int alphaShots = fake->runCount(forDevice("SER1", "shell screencap -p"));
  int betaShots = fake->runCount(forDevice("SER2", "shell screencap -p"));
  ASSERT_TRUE(pumpUntil([&] { return fake->runCount(forDevice("SER2", "shell screencap -p")) > betaShots + 2; }));
  EXPECT_EQ(fake->runCount(forDevice("SER1", "shell screencap -p")), alphaShots);
  EXPECT_TRUE(at(MainControl::图片框EX1).picture() == otherScreenshotBytes());
  writeFileBytes(betaBatteryGate, "");
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::标签EX4).text() == "92%"; }));
  EXPECT_TRUE(at(MainControl::标签EX4).visible());

  // The device already shown: nothing happens.
  click(2);
  EXPECT_EQ(fake->runCount(forDevice("SER2", "shell getprop")), 1);
  EXPECT_EQ(runningWorkerCount(), 3);

  // A, B, then A again: one preview and one battery monitor, both A's.
  writeFileBytes(alphaBatteryGate, "");
  int alphaBattery = fake->runCount(forDevice("SER1", "shell dumpsys battery"));  // A's first monitor has ended
  click(1);
  EXPECT_EQ(at(MainControl::标签EX2).text(), "Kestrel KP-7 Pro (张三的手机)");
  EXPECT_EQ(currentDeviceIndex, 1);
  EXPECT_FALSE(at(MainControl::标签EX4).visible());
  ASSERT_TRUE(pumpUntil([&] { return runningWorkerCount() == 3; }));  // B's two have ended
  int betaBattery = fake->runCount(forDevice("SER2", "shell dumpsys battery"));
  alphaShots = fake->runCount(forDevice("SER1", "shell screencap -p"));
  betaShots = fake->runCount(forDevice("SER2", "shell screencap -p"));
  ASSERT_TRUE(pumpUntil([&] { return fake->runCount(forDevice("SER1", "shell screencap -p")) > alphaShots + 2; }));
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::标签EX4).visible() && at(MainControl::标签EX4).text() == "41%"; }));
  EXPECT_GT(fake->runCount(forDevice("SER1", "shell dumpsys battery")), alphaBattery);
  EXPECT_EQ(fake->runCount(forDevice("SER2", "shell screencap -p")), betaShots);
  EXPECT_EQ(fake->runCount(forDevice("SER2", "shell dumpsys battery")), betaBattery);
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::图片框EX1).picture() == screenshotBytes(); }));
}

TEST_F(DeviceViewTest, AClickOnAnOfflineDeviceEmptiesThePanel) {
  fake->on("devices")
      .reply(Reply().out(listing("SER1\tdevice\r\nSER2\tdevice\r\n")))
      .reply(Reply().out(listing("SER1\tdevice\r\n")));
  scriptDevice("SER1", "Alpha", Reply().out(battery("3", "41")));
  scriptDevice("SER2", "Beta", Reply().out(battery("3", "92")));
  open();
  ASSERT_TRUE(pumpUntil([] { return list().itemText(2, kStateText) == "未连接到设备"; }));
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::标签EX4).visible(); }));
  click(2);
  EXPECT_EQ(currentDeviceIndex, 2);
  EXPECT_EQ(at(MainControl::标签EX2).text(), "");
  EXPECT_EQ(at(MainControl::编辑框EX1).text(), "");
  EXPECT_TRUE(at(MainControl::图片框EX1).picture().empty());
  EXPECT_FALSE(at(MainControl::标签EX4).visible());
  EXPECT_TRUE(fake->neverRan(forDevice("SER2", "shell getprop")));
}

TEST_F(DeviceViewTest, NoListingWhilePausedAndListingAgainOnceCleared) {
  // The second listing waits for its gate, so the flag is set while that
  // pass is under way: before the poller looks at it again.
  std::string gate = fake->file("list-gate");
  fake->on("devices")
      .reply(Reply().out(listing("")))
      .reply(Reply().gate(gate).out(listing("SER1\tunauthorized\r\n")))
      .reply(Reply().out(listing("SER1\tunauthorized\r\n")));
  open();
  ASSERT_TRUE(waitForDevicesRuns(2));
  writeLock(deviceLock);
  pollPaused = 1;
  unlock(deviceLock);
  writeFileBytes(gate, "");
  ASSERT_TRUE(pumpUntil([] { return list().itemCount() == 1; }));  // that pass is merged
  // However slow the machine, a poller that looks at the flag lists nothing
  // more; this wait only gives one that does not look the time to list.
  pumpFor(2 * kPollPauseMs + kPausedLookAgainMs);
  EXPECT_EQ(fake->runCount("devices"), 2);
  writeLock(deviceLock);
  pollPaused = 0;
  unlock(deviceLock);
  EXPECT_TRUE(waitForDevicesRuns(3));
}

TEST_F(DeviceViewTest, AFailingAdbSetsEveryEntryOffline) {
  fake->on("devices")
      .reply(Reply().out(listing("SER1\tdevice\r\nSER2\tunauthorized\r\n")))
      .reply(Reply().out("adb: cannot connect to daemon\r\n").exit(1));
  scriptDevice("SER1", "Alpha", Reply().out(battery("3", "41")));
  open();
  ASSERT_TRUE(pumpUntil([] { return list().itemText(1, kStateText) == "未连接到设备"; }));
  expectItem(1, "Alpha", false);
  expectItem(2, "", false);
  EXPECT_EQ(devices->size(), 2);
  EXPECT_EQ(devices->at(1)->online, 0);
  EXPECT_EQ(currentDeviceIndex, 1);
}

// A network device that dropped, or one that refuses screencap, stays listed
// while every capture fails.
Reply failedCapture() { return Reply().out("error: device offline\r\n").exit(1); }

std::vector<FakeRun> runsOf(const FakeAdb& fake, const Match& match) {
  std::vector<FakeRun> found;
  for (FakeRun& run : fake.runs())
    if (match.matches(run)) found.push_back(std::move(run));
  return found;
}

// Faults guarded: a picture that the screenshot tab would never hand a
// decoder went to GDI+ unchecked, and the preview asked again at once (the
// PNG of 65535 x 65535); a PNG whose header was whole and whose data was cut
// passed that check, did not decode, and the preview dropped its picture and
// painted one flat colour (the cut screenshots).
TEST_F(DeviceViewTest, AfterAFailedCaptureThePreviewWaitsBeforeTheNext) {
  const Bytes shot = screenshotBytes();
  auto cutTo = [&](size_t size) { return Reply().out(asText(Bytes(shot.begin(), shot.begin() + size))); };
  struct Case {
    const char* what;
    Reply failed;
  } cases[] = {
      {"adb fails", failedCapture()},
      {"a PNG whose header says 65535 x 65535", Reply().out(asText(pngClaiming(65535, 65535)))},
      {"a screenshot cut to 263 bytes", cutTo(263)},
      {"a screenshot cut to 506 bytes, in its last data", cutTo(506)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.reset();
    fake.emplace();
    fake->on("devices", Reply().out(listing("SER1\tdevice\r\n")));
    const Match capture = forDevice("SER1", "shell screencap -p");
    fake->on(capture).reply(c.failed).reply(c.failed).reply(c.failed).reply(Reply().outFile(screenshotPath()));
    scriptDevice("SER1", "KP-7", Reply().out(battery("3", "50")));
    open();
    // Nothing of the failures shows: the placeholder stays until the good
    // capture after them replaces it.
    ASSERT_TRUE(pumpUntil([] {
      Bytes shown = at(MainControl::图片框EX1).picture();
      EXPECT_TRUE(shown.empty() || shown == screenshotBytes() || shown == pictureBytes(kPhonePng, kPhonePngSize));
      return shown == screenshotBytes();
    }));
    std::vector<FakeRun> shots = runsOf(*fake, capture);
    ASSERT_GE(shots.size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
      ASSERT_GE(shots[i - 1].startMicroseconds, 0);
      EXPECT_GE(shots[i].startMicroseconds - shots[i - 1].startMicroseconds, kFailedCaptureWaitMs * 1000LL)
          << "capture " << i + 1 << " after a failed one";
    }
    TearDown();
  }
}

TEST_F(DeviceViewTest, ChoosingAnotherDeviceEndsAPreviewThatWaitsAfterAFailedCapture) {
  fake->on("devices", Reply().out(listing("SER1\tdevice\r\nSER2\tdevice\r\n")));
  const Match alphaCapture = forDevice("SER1", "shell screencap -p");
  fake->on(alphaCapture, failedCapture());
  scriptDevice("SER1", "Alpha", Reply().out(battery("3", "41")));
  scriptDevice("SER2", "Beta", Reply().out(battery("3", "92")), readFixture("getprop_listing.txt"),
               Reply().delay(50).outFile(otherScreenshotPath()));
  open();
  // A failed capture has ended and no other is under way: the preview waits.
  ASSERT_TRUE(pumpUntil([&] {
    std::vector<FakeRun> shots = runsOf(*fake, alphaCapture);
    return !shots.empty() && shots.back().ended;
  }));
  click(2);
  ASSERT_TRUE(pumpUntil([] { return runningWorkerCount() == 3; }));  // the poller and B's two
  ASSERT_TRUE(pumpUntil([] { return at(MainControl::图片框EX1).picture() == otherScreenshotBytes(); }));
  EXPECT_EQ(at(MainControl::标签EX2).text(), "Kestrel KP-7 Pro (张三的手机)");
}

struct PanelCase {
  const char* name;
  std::string properties;
  const char* headline;
  const char* hostLine;
};

TEST(DevicePanelText, HeadlineAndLinesFromTheListing) {
  const PanelCase cases[] = {
      {"no host name", "[ro.product.brand]: [B]\r\n[ro.product.model]: [M]\r\n", "B M ()", "手机名称：\r\n"},
      {"nothing listed", "", "  ()", "手机名称：\r\n"},
      // The first property whose name ends in "hostname" counts.
      {"first host name", "[net.hostname]: [one]\r\n[wifi.hostname]: [two]\r\n", "  (one)", "手机名称：one\r\n"},
      // A value without its closing "]" reads as empty.
      {"cut off", "[ro.product.brand]: [B", "  ()", "手机名称：\r\n"},
  };
  for (const PanelCase& c : cases) {
    DevicePanelText panel = devicePanelText(c.properties, "");
    EXPECT_EQ(panel.headline, c.headline) << c.name;
    EXPECT_NE(panel.lines.find(c.hostLine), std::string::npos) << c.name;
    EXPECT_EQ(panel.lines.substr(panel.lines.size() - 4), "：\r\n") << c.name;  // one CR LF at the end
  }
}

TEST(DevicePanelText, OneTrailingCrIsDropped) {
  const std::pair<const char*, const char*> cases[] = {{"2\r", "2"}, {"67\r\r", "67\r"}, {"2", "2"}, {"", ""}, {"\r", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(withoutTrailingCr(in), out) << in;
}

}  // namespace
