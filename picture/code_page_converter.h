// Turns the program's code-page-936 texts into the UTF-16 that wide platform
// calls take, and back. It keeps no state, so one object serves every thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/bytes.h"

class CodePageConverter {
 public:
  CodePageConverter() = default;
  virtual ~CodePageConverter() = default;
  CodePageConverter(const CodePageConverter&) = default;
  CodePageConverter& operator=(const CodePageConverter&) = default;

  // The n = size / 2 UTF-16LE characters of `wide` (an odd last byte is
  // ignored), converted; the text ends at its first zero byte. `length`
  // receives the converted byte count less one, the input being taken to end
  // with a zero character. Empty input gives "" and leaves `length` alone.
  virtual std::string wideToText(const Bytes& wide, int codePage = 936, int* length = nullptr);

  // The text as UTF-16LE followed by one zero character; `length` receives
  // the character count without it. "" gives empty bytes and leaves `length` alone.
  virtual Bytes textToWide(std::string_view text, int codePage = 936, int* length = nullptr);
};

// Made by the start-up code and released at exit; null before that. Nothing
// in the picture engine depends on it being there.
extern CodePageConverter* codePageConverter;
