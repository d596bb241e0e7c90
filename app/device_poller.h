// The device poller and the selection of a device.
//
// The poller lists the attached devices every 1.5 seconds for the program's
// whole life, merges them into devices and keeps the device list in step,
// one item per entry. It selects the first device it finds by itself; a click
// on an item selects that device. Both selections run on the user-interface
// thread, one at a time.
#pragma once

#include "bridge/device_types.h"

inline constexpr int kPollPauseMs = 1500;       // after each pass
inline constexpr int kPausedLookAgainMs = 1000;  // while pollPaused is set

// Ticks 选择框EX1 and starts the poller; the body of a short-lived worker.
void startDevicePolling();
// The poller's body: passes until it is asked to stop.
void pollDevices();
// One pass: lists the devices and merges them into devices and the device
// list; false when a stop request cut the listing short (nothing merged).
bool pollPass();

enum class ItemUpdate { add = 0, cameBack = 1, disconnected = 2 };
// Writes item `item` of the device list for `record` (add appends the item),
// redraws the list, then makes the first automatic selection when none was made.
void updateDeviceItem(const DeviceRecord& record, int item, ItemUpdate mode);

// The device list's item-released event.
void onDeviceSelected(int item);
