// Conversions between the program's code-page-936 texts and the UTF-16 that
// wide Windows calls take, explicit so that nothing depends on the system's
// ANSI code page.
#pragma once

#include <string>
#include <string_view>

std::wstring toWide(std::string_view text, unsigned codePage = 936);
std::string fromWide(std::wstring_view wide, unsigned codePage = 936);
// True when every character of `wide` has its own form in the code page, so
// that fromWide loses nothing (no default character, no best fit).
bool fitsCodePage(std::wstring_view wide, unsigned codePage = 936);
