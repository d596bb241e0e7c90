// The records that AdbClient operations fill. All texts are code-page-936
// byte strings; copies are deep.
#pragma once

#include <string>

#include "platform/array1.h"

// One device as adb lists it. Only online, serial, model and screenSize are
// ever written; the rest travel with the record.
struct DeviceRecord {
  int online = 0;
  std::string serial;
  std::string model;
  std::string ip;
  std::string port;
  int spareInt1 = 0;
  int spareInt2 = 0;
  std::string spareText1;
  std::string spareText2;
  std::string spareText3;
  std::string spareText4;
  std::string screenSize;
  std::string spareText5;
};

struct BatteryInfo {
  std::string acPowered;
  std::string usbPowered;
  std::string wirelessPowered;
  std::string maxChargingCurrent;
  std::string status;
  std::string health;
  std::string level;
  std::string scale;
  std::string voltage;
  std::string temperature;
  std::string technology;
};

struct CpuInfo {
  std::string processor;
  std::string coreCount;
  std::string hardware;
};

struct ProcessRecord {
  std::string user;
  std::string pid;
  std::string ppid;
  std::string vsize;
  std::string rss;
  std::string wchan;
  std::string state;
  std::string name;
};

struct TouchPoint {
  int x = 0;
  int y = 0;
};
