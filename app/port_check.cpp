#include "app/port_check.h"

#include "bridge/local_processes.h"
#include "bridge/process_runner.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace {

// "\s+" after the port keeps a longer port that begins with 5037 out; the
// foreign address must be IPv4 with a port, so UDP lines ("*:*") and IPv6
// addresses never match.
constexpr const char* kHolderPattern =
    R"(TCP\s+\d+\.\d+\.\d+\.\d+:5037\s+\d+\.\d+\.\d+\.\d+:\d+\s+\w+\s+(\d+))";

}  // namespace

int parsePortHolderPid(std::string_view netstatOutput) {
  Regex holder(kHolderPattern);
  if (!holder.valid()) return 0;
  for (const RegexMatch& m : holder.findAll(netstatOutput)) {
    // Connections that are closing are listed with process id 0.
    int pid = text::toInt(m.group(1));
    if (pid > 0) return pid;
  }
  return 0;
}

std::string processNameByPid(int pid) {
  Array1<std::string> names;
  Array1<int> ids;
  int count = listLocalProcesses(&names, &ids);
  for (int i = 1; i <= count; ++i)
    if (ids[i] == pid) return names[i];
  return "";
}

bool findPortHolder(int port, int& pid, std::string& name) {
  std::string output;
  runProcessCaptured("netstat -ano", &output, nullptr, nullptr, nullptr);
  pid = parsePortHolderPid(output);
  if (pid == 0) return false;
  name = processNameByPid(pid);
  return true;
}
