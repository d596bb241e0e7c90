// Whole-file reads and writes, and the clipboard's text.
#pragma once

#include <optional>
#include <string_view>

#include "platform/bytes.h"

// The whole file; nothing when it cannot be read (an empty file gives empty bytes).
std::optional<Bytes> tryReadWholeFile(std::string_view path);
// The whole file; empty when it cannot be read.
Bytes readWholeFile(std::string_view path);
// Creates or overwrites the file with exactly these bytes.
bool writeWholeFile(std::string_view path, const Bytes& bytes);
bool isFile(std::string_view path);

// The clipboard's text := text (code page 936).
bool setClipboardText(std::string_view text);
std::string clipboardText();
