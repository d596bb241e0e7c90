// Every handler that the main window's design binds to an event. Each is
// defined in the file of its tab or concern; the design names them here only.
#pragma once

// Device list and the first tab (app/device_view.cpp, app/device_poller.cpp).
void onDeviceSelected(int item);

// The console (app/console_tab.cpp).
void onRunCommandClicked();

// The Activity tab (app/activity_tab.cpp).
void onForegroundActivityClicked();
void onStartActivityClicked();

// The App tab (app/app_tab.cpp).
void onAllAppsClicked();
void onThirdPartyAppsClicked();
void onSystemAppsClicked();
void onActivityNamesClicked();
void onPackageDoubleClicked();

// Shutdown (app/shutdown.cpp).
void onMainWindowDestroying();
