// Pictures and files that the picture tests build for themselves.
#pragma once

#include <windows.h>

#include <string>

#include "picture/bitmap_image.h"
#include "platform/bytes.h"
#include "platform/wide.h"

namespace fixtures {

inline const std::string zeroFormat = "{00000000-0000-0000-0000-000000000000}";
inline const std::string memoryBmpFormat = "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string bmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string jpegFormat = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
inline const std::string pngFormat = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";

// The colour of pixel (x, y) of the pattern picture: every pixel differs.
inline int patternColour(int x, int y) { return (x * 40 + 10) | ((y * 50 + 20) << 8) | ((x * 7 + y * 30) << 16); }

// A width x height picture of the pattern, in memory.
inline void drawPattern(BitmapImage& image, int width, int height) {
  image.createBlank(width, height);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) image.setPixel(x, y, patternColour(x, y));
}

inline Bytes encodedPattern(int width, int height, const std::string& format) {
  BitmapImage image;
  drawPattern(image, width, height);
  return image.saveToBytes(format);
}

// A folder of the test's own under the temporary folder, removed with its files.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    path_ = fromWide(base) + "picture_" + name + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(toWide(path_).c_str(), nullptr);
  }
  ~TempFolder() {
    WIN32_FIND_DATAW found;
    std::wstring folder = toWide(path_);
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileW((folder + L"\\" + found.cFileName).c_str());
      while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

inline bool writeFile(const std::string& path, const Bytes& content) {
  HANDLE h = CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == content.size();
}

inline bool fileExists(const std::string& path) {
  return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline Bytes readFile(const std::string& path) {
  Bytes content;
  HANDLE h = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return content;
  std::uint8_t chunk[4096];
  DWORD n = 0;
  while (ReadFile(h, chunk, sizeof chunk, &n, nullptr) && n > 0) content.insert(content.end(), chunk, chunk + n);
  CloseHandle(h);
  return content;
}

}  // namespace fixtures
