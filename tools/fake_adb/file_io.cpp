/*
 * Gives the fake adb byte-exact file helpers and a per-folder lock. Reads and whole writes go
 * through the platform file helpers. Appends open the file with append-only access and full
 * sharing, so concurrent runs can each add log lines. FolderLock waits on a named mutex whose name
 * lockName derives from the folder path.
 */
#include "tools/fake_adb/file_io.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/files.h"
#include "platform/handle_owner.h"
#include "platform/text.h"
#include "platform/wide.h"

namespace fakeadb {

namespace {

bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    // A write that reports zero bytes counts as a failure, so the loop cannot spin forever.
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || !wrote)
      return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes) {
  std::optional<Bytes> content = tryReadWholeFile(path);
  if (!content) return false;
  bytes.assign(asText(*content));
  return true;
}

bool writeWholeFile(const std::string& path, std::string_view bytes) {
  return ::writeWholeFile(path, toBytes(bytes));
}

bool appendToFile(const std::string& path, std::string_view bytes) {
  OwnedHandle f(CreateFileW(toWide(path).c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  return f && writeAll(f.get(), bytes);
}

std::string lockName(std::string_view folder) {
  // Mutex names may not hold backslashes, so the path goes in as a hash.
  std::uint64_t h = 1469598103934665603ULL;
  // Each lower-cased byte is mixed in by xor, then multiply, so "C:\X" and "c:\x" give the same
  // 16-hex-digit name.
  for (char c : text::toLowerAscii(folder)) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  char name[64];
  std::snprintf(name, sizeof name, "fake_adb_%016llx", static_cast<unsigned long long>(h));
  return name;
}

FolderLock::FolderLock(const std::string& folder) {
  mutex_.reset(CreateMutexA(nullptr, FALSE, lockName(folder).c_str()));
  if (mutex_) WaitForSingleObject(mutex_.get(), INFINITE);  // WAIT_ABANDONED also grants it
}

FolderLock::~FolderLock() {
  if (mutex_) ReleaseMutex(mutex_.get());
}

}  // namespace fakeadb
