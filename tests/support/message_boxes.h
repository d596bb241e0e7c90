// Message boxes that the code under test shows (task-modal, so they block the
// calling thread): finding them in this or another process, reading them and
// pressing their button; and a watcher thread that does all of it for a box
// of this process.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/wait.h"

// A visible dialog box of the process, titled `title` when one is given
// (code page 936); nullptr when there is none now.
HWND findMessageBox(DWORD pid, const std::string* title = nullptr);
// As findMessageBox, waiting up to timeoutMs for one to appear.
HWND waitForMessageBox(DWORD pid, int timeoutMs, const std::string* title = nullptr);
std::string messageBoxTitle(HWND box);
std::string messageBoxText(HWND box);  // its message, code page 936
void pressOk(HWND box);

// A visible top-level window of the process with exactly this caption,
// waiting up to timeoutMs; nullptr when none appears.
HWND waitForTopLevelWindow(DWORD pid, std::string_view caption, int timeoutMs);

class MessageBoxWatcher {
 public:
  // Watches for a dialog box titled `title` (code page 936) for up to timeoutMs.
  explicit MessageBoxWatcher(std::string title, int timeoutMs = kEventWaitMs);
  ~MessageBoxWatcher();  // waits for the watcher thread
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Whether the watcher has ended, without waiting. It reads the titles of
  // the process's windows, which their threads answer: a thread with windows
  // serves its messages until this holds before it asks closed() or text().
  bool finished() const { return finished_; }
  // Waits for the watcher; true when a box was found and closed.
  bool closed();
  // The box's text (code page 936), "" when none was found.
  std::string text();

 private:
  std::string title_;
  int timeoutMs_;
  bool found_ = false;
  std::string text_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};
