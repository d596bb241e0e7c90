// The common routines that need the system's code-page tables.
#include <windows.h>

#include "bridge/common_routines.h"
#include "platform/text.h"

// Decoding happens on the raw bytes first; only with toGbk are those bytes read as UTF-8 and
// converted, otherwise they come back as decoded.
std::string percentDecode(std::string_view text, bool toGbk) {
  std::string decoded = percentDecodeBytes(text);
  return toGbk ? utf8ToGbk(decoded) : decoded;
}

// Goes through UTF-16: code page 65001 (UTF-8) to wide units, then the wide units to code page
// 936.
std::string utf8ToGbk(std::string_view text) { return wideToMultiByte(multiByteToWide(text, 65001), 936); }

Bytes multiByteToWide(std::string_view text, int codePage) {
  // Anything from the first zero byte on is dropped, so an embedded zero ends the text.
  std::string_view t = text.substr(0, text.find('\0'));
  Bytes out;
  // The first call only measures the units needed. Empty text skips it and yields just the
  // terminating zero unit.
  int units = t.empty() ? 0
                        : MultiByteToWideChar(static_cast<UINT>(codePage), 0, t.data(),
                                              static_cast<int>(t.size()), nullptr, 0);
  if (units < 0) units = 0;
  // Two bytes per unit plus one zero unit: "ab" gives 2 units and 6 bytes, the last two zero.
  out.resize(static_cast<size_t>(units + 1) * 2, 0);
  if (units > 0)
    MultiByteToWideChar(static_cast<UINT>(codePage), 0, t.data(), static_cast<int>(t.size()),
                        reinterpret_cast<wchar_t*>(out.data()), units);
  return out;
}

std::string wideToMultiByte(const Bytes& wide, int codePage) {
  size_t units = wide.size() / 2;
  std::wstring w;
  w.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    // Units are read little-endian from byte pairs; an odd trailing byte is left out because units
    // is size / 2.
    wchar_t u = static_cast<wchar_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
    if (u == 0) break;
    w.push_back(u);
  }
  if (w.empty()) return "";
  UINT cp = static_cast<UINT>(codePage);
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  // A conversion that fails comes back as "".
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return text::upToZero(out);
}

