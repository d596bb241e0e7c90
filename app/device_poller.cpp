/*
 * Runs the device poller and keeps the device list control in step with the shared table.
 * pollDevices repeats pollPass with a pause between passes and skips passes while pollPaused is
 * set. Each pass lists devices through the adb client. mergePass appends unseen serials, refreshes
 * offline entries that reappear and marks unlisted entries offline. Every list write goes through
 * updateDeviceItem on the user-interface thread, which then makes the first automatic selection
 * when none exists.
 */
#include "app/device_poller.h"

#include "app/device_state.h"
#include "app/device_view.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/worker_writes.h"
#include "bridge/adb_client.h"
#include "platform/workers.h"

namespace {

bool pausedNow() {
  readLock(deviceLock);
  // pollPaused is read under the read lock, matching the write lock its setters take.
  bool paused = pollPaused != 0;
  unlock(deviceLock);
  return paused;
}

void showOnline(ControlRef list, int item, const DeviceRecord& record) {
  list.setItemText(item, kModelText, record.model);
  list.setItemPicture(item, kStatePicture, stateImages->handle(1));
  list.setItemText(item, kStateText, "已成功连接");
}

void showOffline(ControlRef list, int item, const DeviceRecord& record) {
  list.setItemText(item, kModelText, record.model);
  list.setItemPicture(item, kStatePicture, stateImages->handle(2));
  list.setItemText(item, kStateText, "未连接到设备");
}

// On the user-interface thread: the test of currentDeviceIndex and its
// setting are one step under the lock there, so a click in between is never
// overwritten and the showing never interleaves with a click's.
void selectFirstDevice() {
  writeLock(deviceLock);
  // Only the first selection happens here; an index already set by a click is left alone.
  bool first = currentDeviceIndex == 0;
  if (first) currentDeviceIndex = 1;
  unlock(deviceLock);
  if (first) showDeviceInfo();
}

void mergePass(const Array1<DeviceRecord>& list, int count) {
  for (int i = 1; i <= count; ++i) {
    const DeviceRecord& listed = list[i];
    int j = devices->find(listed.serial);
    // find returns 0 for an unseen serial. The appended entry and the appended item take the same
    // next index, so entry k stays item k.
    if (j == 0) {
      devices->append(listed);
      updateDeviceItem(listed, 0, ItemUpdate::add);
    } else if (DevicePtr known = devices->at(j); known && !known->online) {
      devices->replace(j, listed);
      updateDeviceItem(listed, j, ItemUpdate::cameBack);
    }
    // An entry that is online keeps its record while its serial is listed.
  }
  int entries = devices->size();
  for (int e = 1; e <= entries; ++e) {
    DevicePtr entry = devices->at(e);
    bool listed = false;
    for (int i = 1; i <= count && !listed; ++i) listed = list[i].serial == entry->serial;
    if (listed) continue;
    if (entry->online) devices->setOnline(e, 0);
    // Re-read after setOnline, because the table swaps in a copy and entry still holds the old
    // record with online set. Entries already offline are redrawn offline on every pass.
    updateDeviceItem(*devices->at(e), e, ItemUpdate::disconnected);
  }
}

}  // namespace

void startDevicePolling() {
  mainWindow[MainControl::选择框EX1].setTicked(true);
  startWorker(pollDevices);
}

void pollDevices() {
  while (!stopRequested()) {
    if (pausedNow()) {
      sleepUnlessStopped(kPausedLookAgainMs);
      continue;
    }
    // pollPass fails only on a stop request, which ends the poller.
    if (!pollPass()) return;
    sleepUnlessStopped(kPollPauseMs);
  }
}

bool pollPass() {
  Array1<DeviceRecord> list;
  int count = adbClient->listDevices(list);
  // A listing cut short by the stop request says nothing about the devices.
  if (stopRequested()) return false;
  mergePass(list, count);
  return true;
}

void updateDeviceItem(const DeviceRecord& record, int item, ItemUpdate mode) {
  writeUnlessStopped([&] {
    ControlRef list = mainWindow[MainControl::图标列表_设备];
    switch (mode) {
      case ItemUpdate::add:
        item = list.appendItem();
        if (record.online)
          showOnline(list, item, record);
        else
          showOffline(list, item, record);
        break;
      case ItemUpdate::cameBack:
        if (record.online) showOnline(list, item, record);
        break;
      case ItemUpdate::disconnected:
        if (!record.online) showOffline(list, item, record);
        break;
    }
    list.redraw();
  });
  // Checked after each item write, so the first device written becomes the selection;
  // selectFirstDevice tests again under the lock.
  if (readCurrentIndex() == 0) writeUnlessStopped(selectFirstDevice);
}

void onDeviceSelected(int item) {
  // A click on the already selected item keeps the shown panel and its workers.
  if (item == currentDeviceIndex) return;
  currentDeviceIndex = item;
  stopBatteryMonitor();
  clearDeviceInfo();
  showDeviceInfo();
}
