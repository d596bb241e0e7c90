/*
 * Each click handler hands one AdbClient member function to runOnCurrentDevice, which calls it
 * with the current device's record; the bool that call returns is dropped.
 */
#include "app/toolbox_tab.h"

#include "app/device_state.h"
#include "app/main_window.h"
#include "bridge/adb_client.h"

namespace {

using DeviceAction = bool (AdbClient::*)(const DeviceRecord&);

void runOnCurrentDevice(DeviceAction action) {
  if (!hasValidCurrentDevice()) return;
  DevicePtr device = currentDevice();
  // The device pointer is checked again after the validity test, and adbClient may be unset;
  // either one skips the call.
  if (!device || !adbClient) return;
  (adbClient->*action)(*device);
}

}  // namespace

void onRecoveryClicked() { runOnCurrentDevice(&AdbClient::rebootRecovery); }
void onFastbootClicked() { runOnCurrentDevice(&AdbClient::rebootBootloader); }
void onRebootClicked() { runOnCurrentDevice(&AdbClient::reboot); }
void onPowerOffClicked() { runOnCurrentDevice(&AdbClient::powerOff); }
void onRemountClicked() { runOnCurrentDevice(&AdbClient::remount); }
