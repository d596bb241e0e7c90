// The check box "开启/重启ADB服务": ticking it starts the adb server;
// clearing it stops the server and ends every adb.exe on the computer. Either
// way the box ends ticked, and no outcome is shown.
#pragma once

void onAdbServiceClicked();

// Ends every process whose executable name is exactly "adb.exe" (byte for
// byte), whoever started it. A second pass lists the processes again and
// catches one that started during the first or survived it. Each is ended
// only while the process that its id opens is named "adb.exe" in UTF-16 too:
// the id may have gone to another program since the listing, and a name that
// the ANSI code page lacks can read as "adb.exe" in the listing.
void killAllAdbProcesses();
