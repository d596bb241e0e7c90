#include "app/device_state.h"

Array1<DeviceRecord>* devices = nullptr;
std::atomic<int> currentDeviceIndex{0};
int pollPaused = 0;
RwLock deviceLock = nullptr;
