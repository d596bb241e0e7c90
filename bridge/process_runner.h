// Runs a command line as a hidden child whose standard output and standard
// error are read, joined, from one pipe until it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"

// True exactly when the child started and exited with code 0. On exit 0,
// stdoutText (up to the first zero byte) and stdoutBytes are filled; on any
// other exit code, errorText. exitCode is filled whenever the child ran. An
// out-place that is not filled keeps the caller's value; null ones are skipped.
//
// `program`, when given, is the program to start (the application name of the
// process start); the command line is then passed to it unchanged.
bool runProcessCaptured(std::string_view commandLine, std::string* stdoutText, Bytes* stdoutBytes,
                        std::string* errorText, std::uint32_t* exitCode,
                        const std::string* program = nullptr);
