// Finds the local process that holds the adb server's TCP port, from what
// "netstat -ano" prints and the process list.
#pragma once

#include <string>
#include <string_view>

// How long start-up waits for netstat. A hung network stack or a broken
// netstat.exe must not keep the splash up for ever.
inline constexpr int kNetstatBoundMs = 15000;

// What "netstat -ano" prints, run on a worker of its own and waited for at
// most boundMs; "" when it cannot run, fails, or has not ended by then, in
// which case it is ended.
std::string runNetstat(int boundMs = kNetstatBoundMs);

// Runs "netstat -ano" (within netstatBoundMs) and looks for the holder of TCP
// port 5037. True when one is found; pid is always written (0 for none), name
// only on true ("" when the process is not in the process list). `port` is not
// used: the port is fixed in the pattern. A netstat that does not end in time
// counts as one that found no holder, and this program's own process is never
// taken for the holder: start-up ending itself would help nobody.
bool findPortHolder(int port, int& pid, std::string& name, int netstatBoundMs = kNetstatBoundMs);

// The process id of the first TCP line whose local IPv4 address has port
// 5037 and whose process id is above 0 and not passOver; 0 when there is none.
int parsePortHolderPid(std::string_view netstatOutput, int passOver = 0);

// The executable file name of a running process; "" when no such process is listed.
std::string processNameByPid(int pid);
