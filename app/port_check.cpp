#include "app/port_check.h"

#include <windows.h>
#include <tlhelp32.h>

#include "bridge/process_runner.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace {

// "\s+" after the port keeps a longer port that begins with 5037 out; the
// foreign address must be IPv4 with a port, so UDP lines ("*:*") and IPv6
// addresses never match.
constexpr const char* kHolderPattern =
    R"(TCP\s+\d+\.\d+\.\d+\.\d+:5037\s+\d+\.\d+\.\d+\.\d+:\d+\s+\w+\s+(\d+))";

class Snapshot {
 public:
  Snapshot() : h_(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
  ~Snapshot() {
    if (valid()) CloseHandle(h_);
  }
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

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
  Snapshot snapshot;
  if (!snapshot.valid()) return "";
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == static_cast<DWORD>(pid)) {
      return text::upToZero(std::string_view(entry.szExeFile, sizeof entry.szExeFile));
    }
  }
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
