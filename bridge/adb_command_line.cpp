/*
 * Builds one adb command line; for example, adb.exe with serial abc and arguments "devices" gives
 * "adb.exe -s abc devices".
 */
#include "bridge/adb_command_line.h"

#include "bridge/local_path_argument.h"

std::string adbCommandLine(std::string_view program, std::optional<std::string_view> serial,
                           std::string_view arguments) {
  std::string line = localPathArgument(program);
  if (serial) {
    line += " -s ";
    line += *serial;
  }
  line += ' ';
  line += arguments;
  return line;
}
