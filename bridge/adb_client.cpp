#include "bridge/adb_client.h"

#include <shlwapi.h>

#include <vector>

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
  LARGE_INTEGER fileSize{};
  if (!f || !GetFileSizeEx(f.get(), &fileSize)) return false;
  const std::uint64_t size = static_cast<std::uint64_t>(fileSize.QuadPart);
  // Only the headers are read, whatever the file's size: a read that reaches
  // past the end comes back short.
  auto readAt = [&](std::uint64_t offset, unsigned char* into, DWORD count) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    return ReadFile(f.get(), into, count, &got, &at) && got == count;
  };
  auto le = [](const unsigned char* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
    return v;
  };
  // "MZ" opens many a file; a Windows program's DOS header also gives, in
  // e_lfanew at 0x3C, where its "PE\0\0" signature stands.
  unsigned char dosHeader[0x40];
  if (!readAt(0, dosHeader, sizeof dosHeader) || dosHeader[0] != 'M' || dosHeader[1] != 'Z') return false;
  const std::uint64_t peOffset = le(dosHeader + 0x3C, 4);
  // The signature, then the file header, which gives the optional header's
  // size and the number of sections whose table follows it.
  unsigned char peHeader[4 + 20];
  if (!readAt(peOffset, peHeader, sizeof peHeader) || peHeader[0] != 'P' || peHeader[1] != 'E' ||
      peHeader[2] != 0 || peHeader[3] != 0)
    return false;
  const std::uint64_t sections = le(peHeader + 4 + 2, 2), tableAt = peOffset + sizeof peHeader + le(peHeader + 4 + 16, 2);
  // A file cut short (a download or a copy that broke off) keeps its
  // headers, and the system refuses to start it: every section's bytes must
  // lie within the file too.
  constexpr DWORD kSectionEntry = 40, kRawSizeAt = 16, kRawDataAt = 20;
  std::vector<unsigned char> table(static_cast<std::size_t>(sections) * kSectionEntry);
  if (tableAt + table.size() > size || (!table.empty() && !readAt(tableAt, table.data(), static_cast<DWORD>(table.size()))))
    return false;
  for (std::size_t at = 0; at < table.size(); at += kSectionEntry) {
    std::uint64_t rawSize = le(&table[at + kRawSizeAt], 4), rawData = le(&table[at + kRawDataAt], 4);
    if (rawSize != 0 && rawData + rawSize > size) return false;
  }
  return true;
}

bool AdbClient::setAdbPath(std::string_view path) {
  // Anything else there would pass for adb here and make every command fail
  // without a word.
  if (!isProgramFile(path)) {
    MessageBoxW(nullptr, toWide(kBadAdbMessage).c_str(), toWide(kBadAdbTitle).c_str(),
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

bool AdbClient::startServer() { return startServerIfAdbRuns().value_or(false); }

std::optional<bool> AdbClient::startServerIfAdbRuns() {
  std::string out, err;
  // Filled whenever adb ran to an end: left at 0 by a false run, adb never
  // ran (the system refused to start it) or broke down before its end.
  std::uint32_t code = 0;
  bool ok = runAdb(std::nullopt, "start-server", &out, nullptr, &err, &code);
  if (!ok && code == 0) return std::nullopt;
  return ok && text::contains(out, "daemon started successfully");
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
