// The report of a free adb run (AdbClient::runAndShow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The exit code (as "%d" writes it, so a crash code reads negative), then the
// output (which adb gives only for a clean exit); the error text is not part
// of it.
std::string runReport(std::uint32_t exitCode, std::string_view output);
