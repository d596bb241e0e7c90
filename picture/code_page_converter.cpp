/*
 * Converts UTF-16LE byte buffers to code-page text and back by handing the work to wideToMultiByte
 * and multiByteToWide, and adds only the optional length reports on top of them.
 */
#include "picture/code_page_converter.h"

#include <windows.h>

#include "bridge/common_routines.h"

CodePageConverter* codePageConverter = nullptr;

std::string CodePageConverter::wideToText(const Bytes& wide, int codePage, int* length) {
  int n = static_cast<int>(wide.size() / 2);
  if (n < 1) return "";
  if (length) {
    // Counted over all n characters, terminator included: callers hand in
    // zero-terminated buffers and want the length without the terminator.
    std::wstring units(static_cast<size_t>(n), L'\0');
    for (int i = 0; i < n; ++i)
      units[static_cast<size_t>(i)] = static_cast<wchar_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    // With no output buffer, WideCharToMultiByte only returns the byte count the n units need; a
    // failed count returns 0, so length becomes -1.
    int m = WideCharToMultiByte(static_cast<UINT>(codePage), 0, units.data(), n, nullptr, 0, nullptr,
                                nullptr);
    *length = m - 1;
  }
  return wideToMultiByte(wide, codePage);
}

Bytes CodePageConverter::textToWide(std::string_view text, int codePage, int* length) {
  if (text.empty()) return {};
  Bytes wide = multiByteToWide(text, codePage);
  if (length) *length = static_cast<int>(wide.size() / 2) - 1;
  return wide;
}
