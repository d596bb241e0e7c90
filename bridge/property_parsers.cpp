#include "bridge/property_parsers.h"

#include "bridge/adb_output.h"
#include "bridge/common_routines.h"
#include "platform/regex.h"
#include "platform/text.h"

void parseBatteryInfo(std::string_view output, BatteryInfo& info) {
  // Keys are searched from the start each time, so the first hit counts even
  // inside a longer key ("Max charging voltage: " holds "voltage: ").
  info.acPowered = valueToLineEnd(output, "AC powered: ");
  info.usbPowered = valueToLineEnd(output, "USB powered: ");
  info.wirelessPowered = valueToLineEnd(output, "Wireless powered: ");
  info.maxChargingCurrent = valueToLineEnd(output, "Max charging current: ");
  info.status = valueToLineEnd(output, "status: ");
  info.health = valueToLineEnd(output, "health: ");
  info.level = valueToLineEnd(output, "level: ");
  info.scale = valueToLineEnd(output, "scale: ");
  info.voltage = valueToLineEnd(output, "voltage: ");
  info.temperature = text::fromDouble(text::toInt(valueToLineEnd(output, "temperature: ")) * 0.1);
  info.technology = valueToLineEnd(output, "technology: ");
}

void parseCpuInfo(std::string_view output, CpuInfo& info) {
  info.hardware = valueToLineEnd(output, "Hardware\t: ");
  info.processor = valueToLineEnd(output, "Processor\t: ");
  info.coreCount = text::fromInt(countOccurrences(output, "processor", true));
}

int parseProcessList(std::string_view output, Array1<ProcessRecord>& processes) {
  // Some builds of ps separate columns with tabs; the row pattern expects blanks.
  std::string rows = text::replaceAll(output, "\t", " ");
  Regex row(R"((\w+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(.*?)\s+(.*?)\s+(.*?)\s+(\S+))");
  if (!row.valid()) return 0;
  std::vector<RegexMatch> matches = row.findAll(rows);
  if (matches.empty()) return 0;
  Array1<ProcessRecord> found;
  for (const RegexMatch& m : matches) {
    ProcessRecord r;
    r.user = m.group(1);
    r.pid = m.group(2);
    r.ppid = m.group(3);
    r.vsize = m.group(4);
    r.rss = m.group(5);
    r.wchan = m.group(6);
    r.state = m.group(8);  // group 7 is the program counter, which nobody shows
    r.name = m.group(9);
    found.append(std::move(r));
  }
  processes = std::move(found);
  return processes.size();
}

bool parseEth1(std::string_view text, std::string& ip, std::string& mac) {
  Regex line(R"(eth1\s+UP\s+(\d+\.\d+\.\d+\.\d+)/.*?(\w+\:\w+\:\w+\:\w+:\w+\:\w+))");
  if (!line.valid()) return false;
  std::vector<RegexMatch> matches = line.findAll(text);
  if (matches.empty()) return false;
  ip = matches[0].group(1);
  mac = matches[0].group(2);
  return true;
}

int countOccurrences(std::string_view text, std::string_view part, bool caseSensitive) {
  if (text.empty() || part.empty()) return 0;
  int count = 0;
  for (int p = text::find(text, part, 1, !caseSensitive); p != -1;
       p = text::find(text, part, p + static_cast<int>(part.size()), !caseSensitive))
    ++count;
  return count;
}

std::string parseScreenSize(std::string_view output) { return valueToLineEnd(output, "Physical size: "); }

std::string parseScreenDensity(std::string_view output) {
  return valueToLineEnd(output, "Physical density: ");
}

std::string parseIpAddress(std::string_view output) {
  // ifconfig indents the address line by ten blanks; the key starts with the
  // line end before them, so an address on the very first line never counts.
  return textBetween(output, "\r\n          inet addr:", " ");
}

std::string parsePackagePath(std::string_view output) { return valueToLineEnd(output, "package:"); }
