/*
 * Defines the shared device globals; deviceAt gives nullptr while no table exists.
 */
#include "app/device_state.h"

DeviceTable* devices = nullptr;
std::atomic<int> currentDeviceIndex{0};
int pollPaused = 0;
RwLock deviceLock = nullptr;

DevicePtr deviceAt(int index) { return devices ? devices->at(index) : nullptr; }

DevicePtr currentDevice() { return deviceAt(currentDeviceIndex); }
