/*
 * Turns a face name and point size into an owned GDI font, scaled by the screen's vertical DPI.
 */
#include "platform/ui_font.h"

#include "platform/wide.h"

UiFont::UiFont(std::string_view face, int points, bool bold) : face_(face), points_(points) {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  LOGFONTW lf{};
  // Negative selects character height: 9 points at 96 dpi gives -12.
  lf.lfHeight = -MulDiv(points, dpi, 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  std::wstring w = toWide(face);
  wcsncpy(lf.lfFaceName, w.c_str(), LF_FACESIZE - 1);
  font_.reset(CreateFontIndirectW(&lf));
}
