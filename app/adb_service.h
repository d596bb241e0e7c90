// The check box "开启/重启ADB服务": ticking it starts the adb server;
// clearing it stops the server and ends every adb.exe on the computer. Either
// way the box ends ticked, and no outcome is shown.
#pragma once

void onAdbServiceClicked();

// Ends every process whose executable name is exactly "adb.exe" (byte for
// byte), whoever started it. A second pass lists the processes again and
// catches one that started during the first or survived it.
void killAllAdbProcesses();
