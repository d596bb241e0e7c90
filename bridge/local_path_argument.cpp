/*
 * Makes a local path one word of an adb command line.
 */
#include "bridge/local_path_argument.h"

std::string localPathArgument(std::string_view path) {
  // A lone double quote is too short to count as quoted.
  bool alreadyQuoted = path.size() >= 2 && path.front() == '"' && path.back() == '"';
  if (alreadyQuoted || path.find(' ') == std::string_view::npos) return std::string(path);
  std::string quoted = "\"";
  quoted += path;
  quoted += '"';
  return quoted;
}
