#include "app/app_tab.h"

#include <functional>

#include "app/device_state.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "app/worker_writes.h"
#include "bridge/adb_client.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace {

enum Column { kNumber = 1, kPackage = 2, kClass = 3, kPath = 4 };

// Touched only on the user-interface thread.
Worker listWorker;
Worker appStarter;

using PackageLister = int (AdbClient::*)(const DeviceRecord&, Array1<std::string>&, Array1<std::string>&);

// Runs fn with the package list on the user-interface thread, unless this
// worker has been replaced (or the program is ending); false when fn did not run.
bool withListUnlessReplaced(const std::function<void(ControlRef)>& fn) {
  return writeUnlessStopped([&] { fn(mainWindow[MainControl::超级列表框EX1]); });
}

void fillPackages(int deviceIndex, PackageLister list) {
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  if (!withListUnlessReplaced([](ControlRef rows) { rows.deleteAllRows(); })) return;
  Array1<std::string> names, paths;
  int n = (adbClient->*list)(*device, names, paths);
  withListUnlessReplaced([&](ControlRef rows) {
    for (int i = 1; i <= n; ++i) {
      int r = rows.appendRow();
      rows.setCell(r, kNumber, text::fromInt(i));
      rows.setCell(r, kPackage, names[i]);
      rows.setCell(r, kPath, paths[i]);
    }
    rows.redraw();
  });
}

// A new listing or class fill replaces the one still running.
void replaceListAction(void (*routine)(int)) {
  if (!hasValidCurrentDevice()) return;
  listWorker.requestStop();
  listWorker = startWorker(routine, currentDeviceIndex);
}

}  // namespace

void fillAllPackages(int deviceIndex) { fillPackages(deviceIndex, &AdbClient::listAllPackages); }
void fillThirdPartyPackages(int deviceIndex) { fillPackages(deviceIndex, &AdbClient::listThirdPartyPackages); }
void fillSystemPackages(int deviceIndex) { fillPackages(deviceIndex, &AdbClient::listSystemPackages); }

void fillLauncherActivities(int deviceIndex) {
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  int rowCount = 0;
  if (!withListUnlessReplaced([&](ControlRef rows) { rowCount = rows.rowCount(); })) return;
  for (int i = 1; i <= rowCount; ++i) {
    std::string package;
    if (!withListUnlessReplaced([&](ControlRef rows) { package = rows.cell(i, kPackage); })) return;
    // A row without a package has nothing to look up.
    if (package.empty()) continue;
    std::string activity = adbClient->findLauncherActivity(*device, package);
    bool written = withListUnlessReplaced([&](ControlRef rows) {
      if (rows.cell(i, kPackage) != package) return;
      rows.setCell(i, kClass, activity);
      rows.redraw();
    });
    if (!written) return;
  }
}

void startSelectedApp(int deviceIndex) {
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  int row = 0;
  std::string package, activity;
  // Row, package and class read in one turn, so they belong together.
  mainWindow.runOnThread([&] {
    ControlRef rows = mainWindow[MainControl::超级列表框EX1];
    row = rows.selectedRow();
    if (row == 0) return;
    package = rows.cell(row, kPackage);
    activity = rows.cell(row, kClass);
  });
  if (row == 0 || package.empty()) return;
  // The class found here serves this start only; the list is not changed.
  if (activity.empty()) activity = adbClient->findLauncherActivity(*device, package);
  if (activity.empty() || stopRequested()) return;
  adbClient->startActivity(*device, package, activity);
}

const Worker& packageListWorker() { return listWorker; }
const Worker& appStartWorker() { return appStarter; }

void onAllAppsClicked() { replaceListAction(fillAllPackages); }
void onThirdPartyAppsClicked() { replaceListAction(fillThirdPartyPackages); }
void onSystemAppsClicked() { replaceListAction(fillSystemPackages); }
void onActivityNamesClicked() { replaceListAction(fillLauncherActivities); }

void onPackageDoubleClicked() {
  if (!hasValidCurrentDevice()) return;
  appStarter = startWorker(startSelectedApp, currentDeviceIndex);
}
