#include "app/port_check.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "bridge/local_processes.h"
#include "bridge/process_runner.h"
#include "platform/regex.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/workers.h"

namespace {

// "\s+" after the port keeps a longer port that begins with 5037 out; the
// foreign address must be IPv4 with a port, so UDP lines ("*:*") and IPv6
// addresses never match.
constexpr const char* kHolderPattern =
    R"(TCP\s+\d+\.\d+\.\d+\.\d+:5037\s+\d+\.\d+\.\d+\.\d+:\d+\s+\w+\s+(\d+))";

// Once the bound has passed, the time a stopped netstat worker is given to end
// before start-up goes on without it.
constexpr int kStoppedNetstatGraceMs = 5000;

// One netstat run, shared by the worker that fills it and the thread that
// waits for it: a waiter that gives up leaves the worker a place to write.
struct NetstatRun {
  std::string output;
};

std::mutex pendingMutex;
std::map<int, std::shared_ptr<NetstatRun>> pendingRuns;
int lastRunId = 0;

void netstatWorker(int runId) {
  std::shared_ptr<NetstatRun> run;
  {
    std::lock_guard lock(pendingMutex);
    auto it = pendingRuns.find(runId);
    if (it == pendingRuns.end()) return;
    run = std::move(it->second);
    pendingRuns.erase(it);
  }
  // A stop request ends netstat, which ends this read.
  runProcessCaptured("netstat -ano", &run->output, nullptr, nullptr, nullptr);
}

}  // namespace

int parsePortHolderPid(std::string_view netstatOutput, int passOver) {
  Regex holder(kHolderPattern);
  if (!holder.valid()) return 0;
  for (const RegexMatch& m : holder.findAll(netstatOutput)) {
    // Connections that are closing are listed with process id 0.
    int pid = text::toInt(m.group(1));
    if (pid > 0 && pid != passOver) return pid;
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

std::string runNetstat(int boundMs) {
  if (shutdownBegun()) return "";
  auto run = std::make_shared<NetstatRun>();
  int runId;
  {
    std::lock_guard lock(pendingMutex);
    runId = ++lastRunId;
    pendingRuns[runId] = run;
  }
  Worker worker = startWorker(netstatWorker, runId);
  if (!worker) {
    std::lock_guard lock(pendingMutex);
    pendingRuns.erase(runId);
    return "";
  }
  // The worker writes the output before its routine returns; only a finished
  // run's output is read.
  if (worker.waitFinished(boundMs)) return run->output;
  worker.requestStop();
  worker.waitFinished(kStoppedNetstatGraceMs);
  return "";
}

bool findPortHolder(int port, int& pid, std::string& name, int netstatBoundMs) {
  std::string output = runNetstat(netstatBoundMs);
  // Whatever netstat says of this program, it is not an adb server to end.
  pid = parsePortHolderPid(output, static_cast<int>(GetCurrentProcessId()));
  if (pid == 0) return false;
  name = processNameByPid(pid);
  return true;
}
