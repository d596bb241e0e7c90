// The device state that every thread of the application shares.
#pragma once

#include <atomic>

#include "app/device_table.h"
#include "app/rw_lock.h"

// Every device seen since start, in the order first seen; entry k is item k
// of the device list. Created and released with the other global objects
// (nullptr before and after).
extern DeviceTable* devices;

// The selected entry of *devices, 1-based; 0 for none. Threads read it
// without a lock; it changes only on the user-interface thread (the first
// automatic selection under the write lock of deviceLock), hence atomic.
extern std::atomic<int> currentDeviceIndex;

// While not 0 the device poller lists nothing; set and cleared under the
// write lock of deviceLock around the file dialogs, read under its read lock.
extern int pollPaused;

// Guards pollPaused and the automatic selection of the first device; nullptr
// until the main window's creation makes it, never released.
extern RwLock deviceLock;

// The one way to read devices: a copy of entry index that stays whole while
// the poller appends and replaces entries; nullptr when there is no such
// entry (or no table).
DevicePtr deviceAt(int index);
// The entry of currentDeviceIndex, read once; nullptr for none.
DevicePtr currentDevice();
