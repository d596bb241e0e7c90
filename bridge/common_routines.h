// Stateless routines that take command output apart and turn numbers into
// text: value cutting, percent decoding, code-page conversion, colour
// splitting and hexadecimal writing. Texts are code-page-936 byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bytes.h"

// The bytes between the first `left` at or after `start` (1-based) and the next
// `right`; "" when either is missing. "#引号" in a marker stands for a double quote.
std::string textBetween(std::string_view text, std::string_view left, std::string_view right,
                        int start = 1, bool ignoreCase = false);

// Decodes %XX escapes (always three bytes, see the .cpp); with toGbk the
// decoded bytes are taken as UTF-8 and converted to code page 936.
std::string percentDecode(std::string_view text, bool toGbk = false);
// The decoding alone, which needs no code-page tables.
std::string percentDecodeBytes(std::string_view text);

std::string utf8ToGbk(std::string_view text);

// UTF-16LE code units of the text (up to its first zero byte) plus one zero code unit.
Bytes multiByteToWide(std::string_view text, int codePage = 65001);

// The code units up to the first zero unit, converted; "?" for what the code page lacks.
std::string wideToMultiByte(const Bytes& wide, int codePage = 0);

void splitColor(int colour, int& red, int& green, int& blue);
int bitAnd(int a, int b);
int shiftRight(int a, int n);  // logical shift by n mod 32

std::string toHex8(int value);
std::string toHexText(std::int64_t value, bool keepZeros = false);
