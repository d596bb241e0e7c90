// Message boxes that the code under test shows (task-modal, so they block the
// calling thread): a watcher thread finds the box of this process by its
// title, records its text and presses its button.
#pragma once

#include <string>
#include <thread>

class MessageBoxWatcher {
 public:
  // Watches for a dialog box titled `title` (code page 936) for up to timeoutMs.
  explicit MessageBoxWatcher(std::string title, int timeoutMs = 20000);
  ~MessageBoxWatcher();  // waits for the watcher thread
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Waits for the watcher; true when a box was found and closed.
  bool closed();
  // The box's text (code page 936), "" when none was found.
  std::string text();

 private:
  std::string title_;
  int timeoutMs_;
  bool found_ = false;
  std::string text_;
  std::thread thread_;
};
