/*
 * Handles the adb service check box. When the client exists, ticked starts the server, and cleared
 * kills it plus every local adb.exe.
 */
#include "app/adb_service.h"

#include "app/main_window.h"
#include "bridge/adb_client.h"
#include "bridge/local_processes.h"

void onAdbServiceClicked() {
  ControlRef box = mainWindow[MainControl::选择框EX1];
  if (adbClient) {
    if (box.ticked()) {
      adbClient->startServer();
    } else {
      adbClient->killServer();
      killAllAdbProcesses();
    }
  }
  box.setTicked(true);
}

void killAllAdbProcesses() {
  for (int pass = 0; pass < 2; ++pass) {
    Array1<std::string> names;
    Array1<int> ids;
    int count = listLocalProcesses(&names, &ids);
    for (int i = 1; i <= count; ++i)
      if (names[i] == "adb.exe") terminateProcessNamed(ids[i], L"adb.exe");
  }
}
