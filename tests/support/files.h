// Files for tests: a private temporary folder per test, raw file reads and
// writes, and the recorded fixtures under tests/fixtures/.
#pragma once

#include <string>
#include <string_view>

// A fresh folder under %TEMP% with a name no other test process uses; removed
// with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(std::string_view tag = "test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of a file inside the folder.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

// Exactly the bytes given, no line-end translation; a failure fails the test.
void writeFileBytes(const std::string& path, std::string_view bytes);
// The file's bytes; "" (and a test failure) when it cannot be read.
std::string readFileBytes(const std::string& path);
// A file or a folder of that name.
bool fileExists(const std::string& path);

// The Windows path of a recorded file in tests/fixtures/ ("devices/two.txt" works too).
std::string fixturePath(std::string_view name);
std::string readFixture(std::string_view name);

