// Whole-file reads and writes, and the clipboard's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/bytes.h"

// Larger files are not read: each copy of one would take a good part of a
// 32-bit process's memory. Far above any picture or listing the program reads.
inline constexpr std::int64_t kMostWholeFileBytes = std::int64_t{256} << 20;

// The whole file; nothing when it cannot be read (an empty file gives empty
// bytes), which includes a file of more than kMostWholeFileBytes and one for
// which the memory is not there.
std::optional<Bytes> tryReadWholeFile(std::string_view path);
// The whole file; empty when it cannot be read.
Bytes readWholeFile(std::string_view path);
// Creates or overwrites the file with exactly these bytes.
bool writeWholeFile(std::string_view path, const Bytes& bytes);
// The same for a file that must not be lost to a write that fails part-way:
// the bytes go to a new file beside it, which takes its place only once every
// byte is written. False when that did not happen (the path names a folder or
// a read-only file, its folder is gone, the disk is full ...): whatever the
// path named is then as it was, and no new file is left behind.
bool replaceWholeFile(std::string_view path, const Bytes& bytes);
bool isFile(std::string_view path);

// The clipboard's text := text (code page 936).
bool setClipboardText(std::string_view text);
std::string clipboardText();
