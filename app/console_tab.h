// The tab "ADB命令行": the user types the arguments of an adb command and
// reads what adb printed.
//
// The command runs on a worker, so the window stays usable while a command
// that never ends by itself (a log listing, "shell top") runs. A click on
// 执行 while a command runs ends it; the output box then shows what adb had
// printed until then. Nothing waits for the command at exit: the end of the
// program asks every worker to stop, which ends its adb child.
#pragma once

#include <string>
#include <string_view>

#include "platform/workers.h"

// The argument text for the console's input: every "adb " removed in any
// ASCII letter case (a removal never joins a new one), then trimmed.
std::string consoleArguments(std::string_view input);

// The worker of the latest console command; empty before the first. UI thread.
const Worker& consoleCommandWorker();
