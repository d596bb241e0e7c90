// Every handler that the main window's design binds to an event. Each is
// defined in the file of its tab or concern; the design names them here only.
#pragma once

// Device list and the first tab (app/device_view.cpp, app/device_poller.cpp).
void onDeviceSelected(int item);

// Shutdown (app/shutdown.cpp).
void onMainWindowDestroying();
