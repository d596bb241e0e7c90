// Holds the Wine session's desktop for as long as the session lasts.
//
// The desktop process starts with the first program that needs a window and
// inherits that program's standard handles, and the server closes a desktop
// that no program has used for a while. In a slow session (a busy machine, an
// emulated 32-bit run) the desktop started before the tests would close
// between two tests, and the next test would start a new one holding its
// output pipe open: whoever reads that test's output would wait until the
// desktop ends. This program starts the desktop with the session script's log
// as its handles, says so on its own output, and then keeps a window on it
// until the session's server ends every program of the session.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Asking for the desktop window starts the desktop and waits until it is up.
  if (!GetDesktopWindow()) return 1;
  // A hidden window of our own keeps this program a user of the desktop.
  HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!holder) return 1;
  std::fputs("desktop held\n", stdout);
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  DestroyWindow(holder);
  return 0;
}
