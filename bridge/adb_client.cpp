#include "bridge/adb_client.h"

#include <shlwapi.h>

#include "bridge/adb_command_line.h"
#include "bridge/common_routines.h"
#include "bridge/process_runner.h"
#include "platform/handle_owner.h"
#include "platform/text.h"
#include "platform/wide.h"

AdbClient* adbClient = nullptr;

bool AdbClient::runAdb(std::optional<std::string_view> serial, std::string_view arguments,
                       std::string* stdoutText, Bytes* stdoutBytes, std::string* errorText,
                       std::uint32_t* exitCode, const ReadObserver* eachRead) {
  // Without a program the command line would start whatever its first
  // argument word names; start nothing instead.
  if (adbPath.empty()) return false;
  return runProcessCaptured(adbCommandLine(adbPath, serial, arguments), stdoutText, stdoutBytes, errorText,
                            exitCode, adbProgram.empty() ? nullptr : &adbProgram, eachRead);
}

bool AdbClient::fileExists(std::string_view path) {
  return PathFileExistsW(toWide(path).c_str()) == TRUE;
}

bool AdbClient::isProgramFile(std::string_view path) {
  // Opening a folder this way fails.
  OwnedHandle f{CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!f) return false;
  // Only the two places that tell are read, whatever the file's size: a read
  // that reaches past the end comes back short.
  auto readAt = [&](std::uint64_t offset, unsigned char* into, DWORD size) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(f.get(), into, size, &got, &at) && got == size;
  };
  // "MZ" opens many a file; a Windows program's DOS header also gives, in
  // e_lfanew at 0x3C, where its "PE\0\0" signature stands.
  unsigned char dosHeader[0x40];
  if (!readAt(0, dosHeader, sizeof dosHeader) || dosHeader[0] != 'M' || dosHeader[1] != 'Z') return false;
  std::uint64_t peOffset = 0;
  for (int i = 3; i >= 0; --i) peOffset = peOffset << 8 | dosHeader[0x3C + i];
  unsigned char signature[4];
  return readAt(peOffset, signature, sizeof signature) && signature[0] == 'P' && signature[1] == 'E' &&
         signature[2] == 0 && signature[3] == 0;
}

bool AdbClient::setAdbPath(std::string_view path) {
  // Anything else there would pass for adb here and make every command fail
  // without a word.
  if (!isProgramFile(path)) {
    MessageBoxW(nullptr, toWide("adb 路径不正确，初始化失败！").c_str(), toWide("adb 初始化").c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return false;
  }
  // Resolved in wide form: a relative path stays exact whatever the current
  // directory's characters, while the command lines keep the path as given.
  std::wstring given = toWide(path);
  DWORD n = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring full(n, L'\0');
  DWORD got = n ? GetFullPathNameW(given.c_str(), n, full.data(), nullptr) : 0;
  adbProgram = (got > 0 && got < n) ? full.substr(0, got) : given;
  adbPath = std::string(path);
  return true;
}

bool AdbClient::killServer() {
  std::string out, err;
  std::uint32_t code = 0;
  return runAdb(std::nullopt, "kill-server", &out, nullptr, &err, &code) && code == 0;
}

bool AdbClient::startServer() {
  std::string out, err;
  std::uint32_t code = 0;
  return runAdb(std::nullopt, "start-server", &out, nullptr, &err, &code) &&
         text::contains(out, "daemon started successfully");
}

std::string AdbClient::getVersion() {
  std::string out;
  std::uint32_t code = 0;
  if (!runAdb(std::nullopt, "version", &out, nullptr, nullptr, &code) || out.empty()) return "";
  return textBetween(out, "version ", "\r\n");
}

bool AdbClient::startServerOnPort(std::string_view, std::string_view port) {
  std::string out;
  std::uint32_t code = 0;
  std::string args = "-P ";
  args += port;
  args += " start-server";
  return runAdb(std::nullopt, args, &out, nullptr, nullptr, &code) && code == 0;
}
