// The first tab, "关于手机": the selected device's headline, its eleven
// property lines and a live picture of its screen; and, on the window, the
// battery picture and percentage of that device.
//
// One selection at a time: everything here runs on the user-interface thread
// except the two workers, the battery monitor and the live preview, whose
// writes land only while they have not been asked to stop.
#pragma once

#include <string>
#include <string_view>

#include "platform/workers.h"

// The battery monitor of the device shown; empty when none. Only
// stopBatteryMonitor empties it, so it may name a monitor that has ended.
extern Worker batteryThread;

// Shows the selected device when it is valid: starts its battery monitor,
// fills the panel from "shell getprop" and the screen size, shows the phone
// placeholder and starts the live preview. Otherwise does nothing.
void showDeviceInfo();
// Empties the panel and its picture.
void clearDeviceInfo();
// Ends the workers of the device shown so far and hides the battery display;
// no write of theirs lands after it returns.
void stopBatteryMonitor();

// Worker bodies; index is the device's entry in devices.
void batteryMonitor(int index);
// Captures back to back while the device is online; after a failed capture
// it waits kFailedCaptureWaitMs (less when asked to stop) before the next.
void screenPreview(int index);

inline constexpr int kFailedCaptureWaitMs = 1000;

// What the panel shows for one getprop listing (already percent-decoded).
struct DevicePanelText {
  std::string headline;
  std::string lines;  // the eleven lines, as appended to the edit box
};
DevicePanelText devicePanelText(std::string_view properties, std::string_view screenSize);

// A battery value as an old device prints it, its line ending in CR CR LF,
// is cut with one CR left over: drop that one.
std::string withoutTrailingCr(std::string_view value);
