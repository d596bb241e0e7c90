// The notification-area icon of a window.
#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "platform/ui_internal.h"
#include "platform/wide.h"

namespace ui_detail {

HICON iconFromIcoBytes(const Bytes& bytes, int wantedSize) {
  // ICONDIR (6 bytes), then 16-byte entries; the first image is taken.
  if (bytes.size() < 22 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 || bytes[3] != 0) return nullptr;
  int count = bytes[4] | (bytes[5] << 8);
  if (count < 1) return nullptr;
  const unsigned char* entry = bytes.data() + 6;
  int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
  DWORD size, offset;
  std::memcpy(&size, entry + 8, 4);
  std::memcpy(&offset, entry + 12, 4);
  if (offset >= bytes.size() || size > bytes.size() - offset) return nullptr;
  if (wantedSize > 0) width = height = wantedSize;
  return CreateIconFromResourceEx(const_cast<unsigned char*>(bytes.data() + offset), size, TRUE, 0x00030000,
                                  width, height, LR_DEFAULTCOLOR);
}

void removeTrayIcon(WindowState& window) {
  if (!window.trayShown) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window.hwnd;
  data.uID = 1;
  Shell_NotifyIconW(NIM_DELETE, &data);
  window.trayShown = false;
  window.trayIcon.reset();
  window.trayTip.clear();
}

bool applyTrayIcon(WindowState& window, const Bytes& ico, std::string_view tip) {
  IconOwner icon(iconFromIcoBytes(ico, GetSystemMetrics(SM_CXSMICON)));
  if (!icon && tip.empty()) {
    removeTrayIcon(window);
    return true;
  }
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window.hwnd;
  data.uID = 1;
  data.uFlags = NIF_MESSAGE | NIF_TIP | (icon ? NIF_ICON : 0);
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon.get();
  std::wstring w = toWide(tip);
  wcsncpy(data.szTip, w.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
  bool ok = Shell_NotifyIconW(window.trayShown ? NIM_MODIFY : NIM_ADD, &data) != 0;
  // Without a notification area (a bare X server) the icon cannot show, but
  // the window keeps it so that a later area or a removal still works.
  window.trayShown = true;
  window.trayTip = std::string(tip);
  if (icon) window.trayIcon = std::move(icon);
  return ok;
}

}  // namespace ui_detail
