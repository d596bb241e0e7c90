#include "bridge/adb_client.h"

#include <shlwapi.h>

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
  std::string commandLine = adbPath;
  if (serial) {
    commandLine += " -s ";
    commandLine += *serial;
  }
  commandLine += ' ';
  commandLine += arguments;
  return runProcessCaptured(commandLine, stdoutText, stdoutBytes, errorText, exitCode,
                            adbProgram.empty() ? nullptr : &adbProgram, eachRead);
}

bool AdbClient::fileExists(std::string_view path) {
  return PathFileExistsW(toWide(path).c_str()) == TRUE;
}

bool AdbClient::isProgramFile(std::string_view path) {
  // Opening a folder this way fails.
  OwnedHandle f{CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  char start[2] = {};
  DWORD got = 0;
  return f && ReadFile(f.get(), start, sizeof start, &got, nullptr) && got == sizeof start && start[0] == 'M' &&
         start[1] == 'Z';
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
