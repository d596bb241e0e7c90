// The device state that every thread of the application shares.
#pragma once

#include <atomic>

#include "app/rw_lock.h"
#include "bridge/device_types.h"
#include "platform/array1.h"

// Every device seen since start, in the order first seen; entry k is item k
// of the device list. Created and released with the other global objects
// (nullptr before and after).
extern Array1<DeviceRecord>* devices;

// The selected entry of *devices, 1-based; 0 for none. Threads read and write
// it without a lock (only the poller's automatic selection takes deviceLock),
// hence atomic.
extern std::atomic<int> currentDeviceIndex;

// While not 0 the device poller lists nothing; set and cleared under the
// write lock of deviceLock around the file dialogs, read under its read lock.
extern int pollPaused;

// Guards pollPaused and the automatic selection of the first device; nullptr
// until the main window's creation makes it, never released.
extern RwLock deviceLock;
