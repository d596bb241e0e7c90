// Whole-file reads and writes of raw bytes (no line-end translation) as text, and the
// named lock that keeps the fake adb's runs and the test helper apart inside
// one script folder. Paths are code-page-936 texts, whatever the system's
// ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/handle_owner.h"

namespace fakeadb {

bool readWholeFile(const std::string& path, std::string& bytes);
bool writeWholeFile(const std::string& path, std::string_view bytes);
bool appendToFile(const std::string& path, std::string_view bytes);

// The files of a script folder.
inline std::string scriptFile(const std::string& folder) { return folder + "\\script.txt"; }
inline std::string logFile(const std::string& folder) { return folder + "\\log.txt"; }
inline std::string counterFile(const std::string& folder, int rule) {
  return folder + "\\count-" + std::to_string(rule) + ".txt";
}

// The name of the named mutex of a folder (the same for the same path text,
// whatever the letter case).
std::string lockName(std::string_view folder);

// Holds the folder's named mutex for its lifetime. A holder that was killed
// leaves the mutex abandoned, which the next one simply takes over.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  OwnedHandle mutex_;
};

}  // namespace fakeadb
