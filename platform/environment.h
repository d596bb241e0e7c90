// The process's environment variables in the program's code page 936.
#pragma once

#include <optional>
#include <string>

// The value, read in its wide form: Wine's narrow read counts the length in
// UTF-16 characters and so cuts a value holding Chinese characters short.
// Nothing when the variable is not set; a character that code page 936 lacks
// becomes its default character.
std::optional<std::string> environmentVariable(const wchar_t* name);
