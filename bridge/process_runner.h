// Runs a command line as a hidden child whose standard output and standard
// error are read, joined, from one pipe until it closes, or until the child
// has ended and what it left in the pipe has been read (a process the child
// started and left running may keep the pipe open, and write to it, for ever).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/bytes.h"

// True exactly when the child started and exited with code 0. On exit 0,
// stdoutText (up to the first zero byte) and stdoutBytes are filled; on any
// other exit code, errorText. exitCode is filled whenever the child ran. An
// out-place that is not filled keeps the caller's value; null ones are skipped.
// An output too large to hold (above the limit below, or beyond the memory
// left) ends the child and gives false with no out-place filled, as does an
// exit code that cannot be read. When none of stdoutText, stdoutBytes and
// errorText is asked for, the output is not kept at all (a caller that reads
// it through `eachRead` keeps what it needs); the limit still counts it.
//
// `program`, when given, is the program to start (the application name of the
// process start), wide because its folder may hold characters that code page
// 936 lacks; the command line (code page 936) is then passed to it unchanged.
// The child starts in the current directory.
//
// `eachRead`, when given, sees the bytes of every successful read on their
// own, before they join the output (a caller that shows progress reads it
// from there).
using ReadObserver = std::function<void(std::string_view bytes)>;
bool runProcessCaptured(std::string_view commandLine, std::string* stdoutText, Bytes* stdoutBytes,
                        std::string* errorText, std::uint32_t* exitCode,
                        const std::wstring* program = nullptr, const ReadObserver* eachRead = nullptr);

// The most output one run gathers (256 MiB unless changed; tests lower it).
// Returns the limit it replaces.
std::size_t setCapturedOutputLimit(std::size_t bytes);

// Starts commandLine hidden, with standard output and standard error on
// `outputEnd`, which is the only handle the child inherits: a child started by
// another thread at the same moment never holds this caller's pipe open. The
// start-up record used is left in `startup`. `program` as above;
// `workingDirectory` null leaves the child in the current directory.
bool startHiddenChild(std::string_view commandLine, HANDLE outputEnd, const std::wstring* program,
                      const wchar_t* workingDirectory, STARTUPINFOA& startup,
                      PROCESS_INFORMATION& process);
