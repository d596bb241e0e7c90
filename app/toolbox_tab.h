// The toolbox tab: five buttons that each send one power or mount command to
// the selected device. They run adb on the user-interface thread and show
// nothing, whatever the outcome; without a valid current device they do
// nothing.
#pragma once

void onRecoveryClicked();  // "reboot recovery"
void onFastbootClicked();  // "reboot bootloader"
void onRebootClicked();    // "reboot"
void onPowerOffClicked();  // "shell reboot -p"
void onRemountClicked();   // "remount"
