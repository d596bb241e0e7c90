// Plays the user of a file dialog that the code under test shows: finds the
// dialog window of this process, reads its title and file-type list, runs a
// check while it is open, then types a file name and presses OK (or presses
// Cancel for an empty name).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wait.h"

// What the driver saw in the dialog it closed.
struct DialogView {
  std::string title;
  std::vector<std::string> filterItems;
  int filterSelected = -1;
};

class DialogDriver {
 public:
  // whileOpen runs on the driver's thread once the dialog has shown.
  explicit DialogDriver(std::string fileName, std::function<void()> whileOpen = {}, int searchMs = kEventWaitMs);
  // Stops looking for a dialog that has not come, and waits for the driver.
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  // Waits for the driver to end (stopping the search first) and gives what it saw.
  DialogView finish();
  bool found() const { return found_; }

 private:
  void run();

  std::string fileName_;
  std::function<void()> whileOpen_;
  int searchMs_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> found_{false};
  DialogView view_;
  std::thread thread_;
};
