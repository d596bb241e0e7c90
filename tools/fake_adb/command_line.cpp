/*
 * Splits the fake adb's command line: argumentText flips a quote flag at each double quote to find
 * the end of the program word, programName trims a module path to its bare name, and lastWord
 * takes the final word.
 */
#include "tools/fake_adb/command_line.h"

#include "platform/text.h"

namespace fakeadb {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string_view argumentText(std::string_view commandLine) {
  size_t i = 0;
  bool quoted = false;
  for (; i < commandLine.size(); ++i) {
    char c = commandLine[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && isBlank(c)) break;
  }
  while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
  // For "C:\a b\adb.exe"  devices, with the path in quotes, the first loop stops at the blank
  // after the closing quote and the result is "devices".
  return commandLine.substr(i);
}

std::string programName(std::string_view modulePath) {
  size_t slash = modulePath.find_last_of("\\/");
  std::string name = text::toLowerAscii(slash == std::string_view::npos ? modulePath
                                                                       : modulePath.substr(slash + 1));
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

std::string lastWord(std::string_view args) {
  size_t end = args.size();
  while (end > 0 && isBlank(args[end - 1])) --end;
  size_t begin = end;
  while (begin > 0 && !isBlank(args[begin - 1])) --begin;
  return std::string(args.substr(begin, end - begin));
}

}  // namespace fakeadb
