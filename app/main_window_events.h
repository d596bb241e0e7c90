// Every handler that the main window's design binds to an event. Each is
// defined in the file of its tab or concern; the design names them here only.
#pragma once

#include <windows.h>

// Device list and the first tab (app/device_view.cpp, app/device_poller.cpp).
void onDeviceSelected(int item);

// The App tab's install button (app/install_window.cpp).
void onInstallClicked();

// The toolbox tab (app/toolbox_tab.cpp).
void onRecoveryClicked();
void onFastbootClicked();
void onRebootClicked();
void onPowerOffClicked();
void onRemountClicked();

// The adb service check box (app/adb_service.cpp).
void onAdbServiceClicked();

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

// Screenshot tab (app/screenshot_tab.cpp).
void onScreenshotClicked();
void onOpenPictureClicked();
void onSavePictureClicked();
void onCopyInfoClicked();
void onColorLabelFeedback(int, int);
void onTabChanging(int newTab);
void onTabChanged();
void embedPictureInMdi(HWND child);
void onPictureMouseMove(int x, int y, int keys);
void onPictureMouseDown(int x, int y, int keys);
void onPictureMouseUp(int x, int y, int keys);
void onPictureDoubleClicked(int x, int y, int keys);

// Shutdown (app/shutdown.cpp).
void onMainWindowDestroying();
