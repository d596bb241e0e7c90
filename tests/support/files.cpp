#include "tests/support/files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "platform/text.h"
#include "platform/wide.h"
#include "tools/fake_adb/file_io.h"

TempDir::TempDir(std::string_view tag) {
  static std::atomic<int> serial{0};
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  std::string base = fromWide(std::wstring_view(temp, n <= MAX_PATH ? n : 0));
  if (base.empty()) base = ".\\";
  if (base.back() != '\\') base += '\\';
  // The process id keeps parallel test processes apart, the serial the folders of one process.
  for (;;) {
    std::string candidate = base + std::string(tag) + "-" + text::fromInt(GetCurrentProcessId()) + "-" +
                            text::fromInt(++serial) + "-" + text::fromInt(GetTickCount() % 100000);
    if (CreateDirectoryW(toWide(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot create " << candidate;
      path_ = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Wide: the narrow form would be read as another code page than 936.
  std::filesystem::remove_all(std::filesystem::path(toWide(path_)), ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "\\" + std::string(name); }

void writeFileBytes(const std::string& path, std::string_view bytes) {
  if (!fakeadb::writeWholeFile(path, bytes)) ADD_FAILURE() << "cannot write " << path;
}

std::string readFileBytes(const std::string& path) {
  std::string bytes;
  if (!fakeadb::readWholeFile(path, bytes)) ADD_FAILURE() << "cannot read " << path;
  return bytes;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string fixturePath(std::string_view name) {
  // The source folder comes in as a Unix path; Wine shows the Unix root as drive Z.
  std::string path = std::string(TEST_FIXTURE_DIR) + "/" + std::string(name);
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string readFixture(std::string_view name) { return readFileBytes(fixturePath(name)); }

