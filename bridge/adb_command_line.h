// The command line of one adb run, for every run that goes through the adb
// client.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// program + [" -s " + serial] + " " + arguments. The serial and the
// arguments go in as they are, so blanks inside them separate words for adb.
// The program's path is quoted when it holds a blank (a folder such as
// "my tools"), since the child's own argument parsing would otherwise split it;
// a path without one (.\adbTool\adb.exe) stays as it is.
std::string adbCommandLine(std::string_view program, std::optional<std::string_view> serial,
                           std::string_view arguments);
