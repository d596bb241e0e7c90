// AdbClient turns each device operation into one run of the adb program and a
// parsed result. Apart from the adb path (set once at start-up) and the
// touch-capture pair's pipe and child, every call keeps its state in locals,
// so any number of threads may call one client at once.
//
// The order of the virtual operations below is fixed; new operations take
// their place in it, never at the end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/device_types.h"
#include "bridge/process_runner.h"
#include "platform/array1.h"
#include "platform/bytes.h"

// What start-up says when adb is missing or cannot be started.
inline constexpr const char* kBadAdbMessage = "adb 路径不正确，初始化失败！";
inline constexpr const char* kBadAdbTitle = "adb 初始化";

class AdbClient {
 public:
  AdbClient() = default;
  virtual ~AdbClient() = default;
  // A copy drives the same adb program but has no touch capture of its own:
  // the capture's pipe and child handles keep exactly one owner, which alone
  // may close them.
  AdbClient(const AdbClient& other) : adbPath(other.adbPath), adbProgram(other.adbProgram) {}
  AdbClient& operator=(const AdbClient& other) {
    adbPath = other.adbPath;
    adbProgram = other.adbProgram;
    return *this;
  }

  // Runs adbCommandLine(adb path, serial, arguments) (bridge/adb_command_line.h).
  // `eachRead` as for runProcessCaptured.
  virtual bool runAdb(std::optional<std::string_view> serial, std::string_view arguments,
                      std::string* stdoutText = nullptr, Bytes* stdoutBytes = nullptr,
                      std::string* errorText = nullptr, std::uint32_t* exitCode = nullptr,
                      const ReadObserver* eachRead = nullptr);
  // False, after the error box "adb 路径不正确，初始化失败！", when path names no
  // program (nothing, a folder, or a file that is no Windows executable); the
  // path set before stays.
  virtual bool setAdbPath(std::string_view path);
  virtual bool killServer();
  virtual bool startServer();
  virtual std::string getVersion();
  virtual bool startServerOnPort(std::string_view unused, std::string_view port);
  virtual bool enableTcpip(const DeviceRecord& device);
  virtual bool connectDevice(const DeviceRecord& device);
  virtual int listDevices(Array1<DeviceRecord>& devices);
  virtual Bytes captureScreenPng(const DeviceRecord& device);
  virtual int startGetevent(const DeviceRecord& device);
  virtual bool readTouchPoint(TouchPoint& point);
  virtual bool tap(const DeviceRecord& device, int x, int y);
  virtual bool swipe(const DeviceRecord& device, int x1, int y1, int x2, int y2, int duration);
  virtual bool sendKeyEvent(const DeviceRecord& device, int code);
  virtual bool sendText(const DeviceRecord& device, std::string_view text);
  virtual std::string getModel(const DeviceRecord& device);
  virtual std::string getBatteryInfo(const DeviceRecord& device, BatteryInfo& info);
  virtual std::string getScreenSize(const DeviceRecord& device);
  virtual std::string getScreenDensity(const DeviceRecord& device);
  virtual std::string getAndroidId(const DeviceRecord& device);
  virtual std::string getAndroidVersion(const DeviceRecord& device);
  virtual std::string getBuildProp(const DeviceRecord& device);
  virtual std::string getWlanMac(const DeviceRecord& device);
  virtual std::string getBrand(const DeviceRecord& device);
  virtual std::string getIpAddress(const DeviceRecord& device);
  virtual std::string getCpuInfo(const DeviceRecord& device, CpuInfo& info);
  virtual int listProcesses(const DeviceRecord& device, Array1<ProcessRecord>& processes);
  virtual int listAllPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                              Array1<std::string>& apkPaths);
  virtual int listSystemPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                                 Array1<std::string>& apkPaths);
  virtual int listThirdPartyPackages(const DeviceRecord& device, Array1<std::string>& packageNames,
                                     Array1<std::string>& apkPaths);
  virtual bool reboot(const DeviceRecord& device);
  virtual bool killProcess(const DeviceRecord& device, std::string_view pid);
  virtual bool remount(const DeviceRecord& device);
  virtual bool rebootRecovery(const DeviceRecord& device);
  virtual bool rebootBootloader(const DeviceRecord& device);
  virtual bool powerOff(const DeviceRecord& device);
  virtual std::string findLauncherActivityByDumpsys(const DeviceRecord& device, std::string_view package);
  virtual std::string findLauncherActivity(const DeviceRecord& device, std::string_view package);
  virtual bool startActivity(const DeviceRecord& device, std::string_view package,
                             std::string_view activity);
  virtual bool installApk(const DeviceRecord& device, std::string_view apkPath);
  virtual bool uninstallPackage(const DeviceRecord& device, std::string_view package);
  virtual bool clearPackageData(const DeviceRecord& device, std::string_view package);
  virtual bool forceStopPackage(const DeviceRecord& device, std::string_view package);
  virtual void runAndShow(const DeviceRecord& device, std::string_view arguments);
  virtual bool parseEth1Address(std::string_view text, std::string& ip, std::string& mac);
  virtual void reserved();  // an operation with an empty body; it keeps its slot
  virtual bool dialNumber(const DeviceRecord& device, std::string_view number);
  virtual bool openUri(const DeviceRecord& device, std::string_view uri);
  virtual std::string getPackagePath(const DeviceRecord& device, std::string_view package);
  virtual bool captureScreenToFile(const DeviceRecord& device, std::string* path = nullptr,
                                   bool pull = false, Bytes* bytes = nullptr);

  const std::string& adbPathText() const { return adbPath; }
  // startServer's run, for the first one at start-up: nothing when adb did
  // not run at all (a file the system refuses to start, say one built for
  // another processor), else what startServer gives.
  std::optional<bool> startServerIfAdbRuns();

 private:
  friend struct AdbClientInternals;  // lets the tests reach the private routines

  static bool fileExists(std::string_view path);
  // A Windows program: a file whose DOS header's e_lfanew points to a
  // "PE\0\0" signature inside it, followed by its file header and its
  // section table, and whose sections' bytes all lie inside it.
  static bool isProgramFile(std::string_view path);
  // The value of up to sixteen hexadecimal digits (the last sixteen of a
  // longer text); other bytes are not checked.
  static std::int64_t hexToInt64(std::string_view text);
  // Closes the pipe and the child handles of an earlier touch capture.
  void releaseGetevent();

  std::string adbPath;
  SECURITY_ATTRIBUTES geteventSecurity{};
  STARTUPINFOA geteventStartup{};
  PROCESS_INFORMATION geteventProcess{};
  HANDLE geteventPipeWrite = nullptr;
  HANDLE geteventPipeRead = nullptr;
  Bytes geteventBuffer;
  DWORD geteventBytesRead = 0;
  int geteventLastResult = 0;

  // The program adbPath named when it was set, as a full path: every run starts
  // this program, so a later change of the current directory (a file dialog)
  // cannot make a relative adbPath start a different one. Wide, because the
  // program's folder may hold characters that code page 936 lacks.
  std::wstring adbProgram;
};

extern AdbClient* adbClient;
