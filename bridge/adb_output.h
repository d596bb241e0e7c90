// Cutting shared by the parsers of adb output: values end at CR LF, the line
// end adb's shell prints; a lone CR or LF is part of the value.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kCrLf = "\r\n";

// Every CR LF pair removed; a lone CR or LF stays.
std::string withoutCrLf(std::string_view output);

// The value after the first `key` up to the next CR LF; "" when either is missing.
std::string valueToLineEnd(std::string_view output, std::string_view key);

// The value drops one CR when it ends in one (a line that ended in CR CR LF).
std::string withoutFinalCr(std::string value);
