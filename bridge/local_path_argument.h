// A local file path as one word of an adb command line: the program word or
// an argument.
#pragma once

#include <string>
#include <string_view>

// The path in double quotes when it holds a blank (so that it stays one
// argument), otherwise, or when it is quoted already, unchanged.
std::string localPathArgument(std::string_view path);
