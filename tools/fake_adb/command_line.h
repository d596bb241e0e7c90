// How the fake adb sees its own start: the argument text exactly as the
// caller wrote it, and the name it was started under.
#pragma once

#include <string>
#include <string_view>

namespace fakeadb {

// What follows the program word of a command line: the word is skipped as
// Windows reads it (blanks inside double quotes belong to it), then the blanks
// after it. The rest is not split again, so doubled blanks and quotes stay.
std::string_view argumentText(std::string_view commandLine);

// "Z:\x\bin\fake\ADB.exe" -> "adb": the base name, lower-cased, without ".exe".
std::string programName(std::string_view modulePath);

// The last blank-separated word ("" when there is none): the destination of
// "pull SRC DEST".
std::string lastWord(std::string_view args);

}  // namespace fakeadb
