// Removing stale icons from the notification area: icons whose owner window
// no longer exists (their program ended without removing them) are deleted
// from the taskbar's notification-area toolbars, which live in the taskbar
// process and are read through that process's memory.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// The running system's version code (see versionCodeFor), whether this 32-bit
// program runs on a 64-bit system, and where the data word sits in a toolbar
// button record as the taskbar writes it (16 under WOW64, else 12). Written by
// cleanNotificationArea.
extern int windowsVersionCode;
extern bool runningUnderWow64;
extern int trayDataOffset;

// What the process environment block and the thread information block say
// about the system.
struct VersionFacts {
  bool windows9x = false;  // the block's address has its top bit set
  DWORD tib58 = 0, tib54 = 0, tib7C = 0;  // read on the 95/98/ME family only
  unsigned major = 0, minor = 0;
};
// 1-3 for 95, 98, ME (0 when none of the words tells), 4 for major 4 or
// lower, 5 to 12 for 5.0, 5.1, 5.2, 6.0, 6.1, 6.2, 6.3, 6.4; 0 for any other.
int versionCodeFor(const VersionFacts& facts);

int getWindowsVersionCode();
bool isWow64();

// Sets the three globals, then cleans the toolbars.
void cleanNotificationArea();
// Code 6: the notification-area toolbar; 7 and up: it and the overflow
// toolbar; 0 to 5: nothing.
void cleanTrayToolbars();
HWND findTrayToolbar();
HWND findOverflowToolbar();
// Deletes, highest position first, every button whose tray record names an
// owner window that no longer exists. A button is deleted only when its
// record and its owner were read and, read again just before the deletion,
// the button at that position is still that same record with its owner gone.
void removeDeadTrayButtons(HWND toolbar);

// Where the tray record of a button lies, from the first 24 bytes of its
// button record as the taskbar wrote it: the data word at dataOffset, 8 bytes
// wide under WOW64. None for a button without a record (low half 0xFFFFFFFF)
// and, under WOW64, for a record above 4 GB (high half not 0), which this
// program's reading calls cannot reach.
std::optional<DWORD> trayRecordAddress(const unsigned char (&button)[24], int dataOffset, bool wow64);

// UTF-16LE code units (an odd last byte ignored) in the system ANSI code
// page, up to the first zero code unit.
std::string utf16BytesToText(std::string_view bytes);
