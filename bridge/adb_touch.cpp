#include "bridge/adb_client.h"
#include "bridge/adb_command_line.h"
#include "bridge/process_runner.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace {

void closeIfOpen(HANDLE& handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

void AdbClient::releaseGetevent() {
  // With the read end closed, the earlier child ends at its next write.
  closeIfOpen(geteventPipeRead);
  closeIfOpen(geteventPipeWrite);
  closeIfOpen(geteventProcess.hThread);
  closeIfOpen(geteventProcess.hProcess);
}

int AdbClient::startGetevent(const DeviceRecord& device) {
  releaseGetevent();
  geteventSecurity = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  geteventLastResult = CreatePipe(&geteventPipeRead, &geteventPipeWrite, &geteventSecurity, 0);
  geteventProcess = {};
  if (geteventLastResult) {
    SetHandleInformation(geteventPipeRead, HANDLE_FLAG_INHERIT, 0);
    // Without an adb program the line would start whatever its first word names.
    if (!adbPath.empty()) {
      startHiddenChild(adbCommandLine(adbPath, device.serial, "shell getevent"), geteventPipeWrite, adbProgram.empty() ? nullptr : &adbProgram,
                       nullptr, geteventStartup, geteventProcess);
    }
  }
  // Only the child may hold the write end, so that reads fail once it has ended.
  geteventLastResult = geteventPipeWrite ? CloseHandle(geteventPipeWrite) : FALSE;
  geteventPipeWrite = nullptr;
  return geteventLastResult;
}

bool AdbClient::readTouchPoint(TouchPoint& point) {
  geteventBuffer.assign(4096, 0);
  DWORD got = 0;
  geteventLastResult = ReadFile(geteventPipeRead, geteventBuffer.data(), 4095, &got, nullptr);
  geteventBytesRead = got;
  std::string chunk = text::upToZero(asText(geteventBuffer));
  if (!geteventLastResult) return false;
  if (!text::contains(chunk, "0035 0000")) return false;
  // A value is whole only when white space follows it: the chunk may end in
  // the middle of the Y value, whose rest comes with the next read.
  Regex pair(R"(0003 0035 (\S+)\s+.*?0003 0036 (\S+)\s)");
  if (!pair.valid()) return false;
  std::vector<RegexMatch> matches = pair.findAll(chunk);
  if (matches.empty()) return false;
  point.x = static_cast<int>(static_cast<std::uint32_t>(hexToInt64(matches[0].group(1))));
  point.y = static_cast<int>(static_cast<std::uint32_t>(hexToInt64(matches[0].group(2))));
  return true;
}

std::int64_t AdbClient::hexToInt64(std::string_view text) {
  std::string padded = std::string(16, '0') + std::string(text);
  std::string_view digits = std::string_view(padded).substr(padded.size() - 16);
  auto value = [](unsigned char c) -> std::uint32_t {
    if (c >= 'a') return c - 87u;
    if (c >= 'A') return c - 55u;
    return c - 48u;  // wraps for bytes below '0'; the sum is taken modulo 2^32
  };
  std::uint32_t high = 0, low = 0;
  for (int i = 0; i < 8; ++i) high = high * 16u + value(static_cast<unsigned char>(digits[i]));
  for (int i = 8; i < 16; ++i) low = low * 16u + value(static_cast<unsigned char>(digits[i]));
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}
