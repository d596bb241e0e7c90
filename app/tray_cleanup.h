// Removing stale icons from the notification area: icons whose owner window
// no longer exists (their program ended without removing them) are deleted
// from the taskbar's notification-area toolbars, which live in the taskbar
// process and are read through that process's memory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The running system's version code (see versionCodeFor), whether this
// program is a 32-bit process on a 64-bit system, and where the data word sits
// in a toolbar button record as the taskbar writes it and how wide it is (see
// taskbarButtonRecord). Written by cleanNotificationArea.
extern int windowsVersionCode;
extern bool runningUnderWow64;
extern int trayDataOffset;
extern int trayDataBytes;

// The width of this program's addresses: 4 in the 32-bit program, 8 in the
// 64-bit build.
inline constexpr int kOwnAddressBytes = sizeof(void*);

// A toolbar button record (TBBUTTON) as a taskbar of each width writes it:
// the record's size, where its data word starts and how wide that word is.
// The 64-bit record has six reserved bytes before its pointer-wide data word.
struct ButtonRecordLayout {
  int size, dataOffset, dataBytes;
};
inline constexpr ButtonRecordLayout kButtonRecord32{20, 12, 4};
inline constexpr ButtonRecordLayout kButtonRecord64{32, 16, 8};
// The layout of this program's own width, which its own toolbars use.
inline constexpr ButtonRecordLayout kOwnButtonRecord = kOwnAddressBytes == 8 ? kButtonRecord64 : kButtonRecord32;
// The taskbar has the system's width: a 64-bit program runs only on a 64-bit
// system, and a 32-bit one there runs under WOW64.
constexpr ButtonRecordLayout taskbarButtonRecord(bool wow64) { return wow64 ? kButtonRecord64 : kOwnButtonRecord; }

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

// Sets the globals above, then cleans the toolbars.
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
// button record as the taskbar wrote it: the data word of dataBytes at
// dataOffset. None for a button without a record (low half 0xFFFFFFFF) and
// for a record beyond what a reader with addresses of ownAddressBytes can
// reach: a 32-bit program cannot read above 4 GB, and the low half of such a
// word alone is no address.
std::optional<std::uint64_t> trayRecordAddress(const unsigned char (&button)[24], int dataOffset, int dataBytes,
                                               int ownAddressBytes);

// UTF-16LE code units (an odd last byte ignored) in the system ANSI code
// page, up to the first zero code unit.
std::string utf16BytesToText(std::string_view bytes);
