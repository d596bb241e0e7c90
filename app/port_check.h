// Finds the local process that holds the adb server's TCP port, from what
// "netstat -ano" prints and the process list.
#pragma once

#include <string>
#include <string_view>

// Runs "netstat -ano" and looks for the holder of TCP port 5037. True when
// one is found; pid is always written (0 for none), name only on true ("" when
// the process is not in the process list). `port` is not used: the port is
// fixed in the pattern.
bool findPortHolder(int port, int& pid, std::string& name);

// The process id of the first TCP line whose local IPv4 address has port
// 5037 and whose process id is above 0; 0 when there is none.
int parsePortHolderPid(std::string_view netstatOutput);

// The executable file name of a running process; "" when no such process is listed.
std::string processNameByPid(int pid);
