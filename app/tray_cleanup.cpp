#include "app/tray_cleanup.h"

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/handle_owner.h"

int windowsVersionCode = 0;
bool runningUnderWow64 = false;
int trayDataOffset = kOwnButtonRecord.dataOffset;
int trayDataBytes = kOwnButtonRecord.dataBytes;

namespace {

constexpr UINT kButtonCount = 0x418;   // TB_BUTTONCOUNT
constexpr UINT kGetButton = 0x417;     // TB_GETBUTTON
constexpr UINT kDeleteButton = 0x416;  // TB_DELETEBUTTON
constexpr int kRecordCopy = 24;
constexpr SIZE_T kExchangeSize = 4096;
constexpr DWORD kNoRecord = 0xFFFFFFFF;

// This program's own toolbar records are the check that the named layouts are
// the system's.
static_assert(sizeof(TBBUTTON) == static_cast<size_t>(kOwnButtonRecord.size));
static_assert(offsetof(TBBUTTON, dwData) == static_cast<size_t>(kOwnButtonRecord.dataOffset));
static_assert(sizeof(TBBUTTON::dwData) == static_cast<size_t>(kOwnButtonRecord.dataBytes));
static_assert(kButtonRecord64.dataOffset + kButtonRecord64.dataBytes <= kRecordCopy, "the copy holds the data word");

// Where the thread information block leads to the version numbers that the
// system recorded in the process environment block, for this program's width.
// Only a 32-bit program can run on the 95/98/ME family, whose blocks differ.
struct ThreadBlockLayout {
  uintptr_t processBlock;                // where the thread block holds the process block's address
  uintptr_t majorVersion, minorVersion;  // where the process block holds OSMajorVersion, OSMinorVersion
  bool windows9xPossible;
};
constexpr ThreadBlockLayout kThreadBlock32{0x30, 0xA4, 0xA8, true};
constexpr ThreadBlockLayout kThreadBlock64{0x60, 0x118, 0x11C, false};
constexpr ThreadBlockLayout kOwnThreadBlock = kOwnAddressBytes == 8 ? kThreadBlock64 : kThreadBlock32;

// The exchange block inside the taskbar process, released with it.
class RemoteBlock {
 public:
  RemoteBlock(HANDLE process, SIZE_T size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  void* address() const { return address_; }

 private:
  HANDLE process_;
  void* address_;
};

bool readRemote(HANDLE process, const void* address, unsigned char (&into)[kRecordCopy]) {
  SIZE_T got = 0;
  return ReadProcessMemory(process, address, into, kRecordCopy, &got) && got == kRecordCopy;
}

// One button as read: where its tray record lies and the owner that record names.
struct ButtonRead {
  bool readable = false;     // both records were copied and the address is reachable
  std::uint64_t record = 0;  // the tray record's address
  HWND owner = nullptr;      // the owner window's handle
};

ButtonRead readButton(HWND toolbar, HANDLE process, void* block, int position) {
  ButtonRead b;
  unsigned char button[kRecordCopy] = {};
  if (!SendMessageA(toolbar, kGetButton, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(block)))
    return b;
  if (!readRemote(process, block, button)) return b;
  std::optional<std::uint64_t> record = trayRecordAddress(button, trayDataOffset, trayDataBytes, kOwnAddressBytes);
  if (!record) return b;
  unsigned char tray[kRecordCopy] = {};
  if (!readRemote(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(*record)), tray)) return b;
  b.readable = true;
  b.record = *record;
  // The record opens with the owner's handle, as wide as the taskbar's
  // pointers. A 32-bit program under WOW64 takes the low half: window
  // handles keep their value in their low 32 bits.
  std::memcpy(&b.owner, tray, sizeof b.owner);
  return b;
}

// A pointer-wide word of the calling thread's information block, which x86
// reaches through segment fs and x86-64 through segment gs.
uintptr_t threadBlockWord(uintptr_t offset) {
  uintptr_t value;
#if defined(__x86_64__)
  asm volatile("movq %%gs:(%1), %0" : "=r"(value) : "r"(offset));
#else
  asm volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(offset));
#endif
  return value;
}

bool ownerGone(const ButtonRead& b) { return b.readable && !IsWindow(b.owner); }

}  // namespace

std::optional<std::uint64_t> trayRecordAddress(const unsigned char (&button)[24], int dataOffset, int dataBytes,
                                               int ownAddressBytes) {
  if (dataBytes != 4 && dataBytes != 8) return std::nullopt;
  if (dataOffset < 0 || dataOffset + dataBytes > kRecordCopy) return std::nullopt;
  DWORD low = 0, high = 0;
  std::memcpy(&low, button + dataOffset, 4);
  if (dataBytes == 8) std::memcpy(&high, button + dataOffset + 4, 4);
  if (low == kNoRecord) return std::nullopt;
  // An 8-byte word read by a 32-bit program: a record above 4 GB is out of
  // reach of its reading calls.
  if (high != 0 && ownAddressBytes < 8) return std::nullopt;
  return (std::uint64_t{high} << 32) | low;
}

int versionCodeFor(const VersionFacts& f) {
  if (f.windows9x) {
    constexpr DWORD kMark = 0x00530000;
    if (f.tib58 == kMark) return 1;
    if (f.tib54 == kMark) return 2;
    if (f.tib7C == kMark) return 3;
    return 0;
  }
  if (f.major <= 4) return 4;
  if (f.major == 5 && f.minor <= 2) return 5 + static_cast<int>(f.minor);
  if (f.major == 6 && f.minor <= 4) return 8 + static_cast<int>(f.minor);
  return 0;
}

int getWindowsVersionCode() {
  VersionFacts f;
  uintptr_t peb = threadBlockWord(kOwnThreadBlock.processBlock);
  f.windows9x = kOwnThreadBlock.windows9xPossible && (peb & 0x80000000u) != 0;
  if (f.windows9x) {
    f.tib58 = static_cast<DWORD>(threadBlockWord(0x58));
    f.tib54 = static_cast<DWORD>(threadBlockWord(0x54));
    f.tib7C = static_cast<DWORD>(threadBlockWord(0x7C));
  } else {
    f.major = *reinterpret_cast<const DWORD*>(peb + kOwnThreadBlock.majorVersion);
    f.minor = *reinterpret_cast<const DWORD*>(peb + kOwnThreadBlock.minorVersion);
  }
  return versionCodeFor(f);
}

bool isWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  HMODULE kernel = GetModuleHandleA("kernel32");
  auto query = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                      : nullptr;
  if (!query) return false;
  BOOL flag = FALSE;
  if (!query(GetCurrentProcess(), &flag)) return false;
  return flag != FALSE;
}

void cleanNotificationArea() {
  windowsVersionCode = getWindowsVersionCode();
  runningUnderWow64 = isWow64();
  trayDataOffset = taskbarButtonRecord(runningUnderWow64).dataOffset;
  trayDataBytes = taskbarButtonRecord(runningUnderWow64).dataBytes;
  cleanTrayToolbars();
}

void cleanTrayToolbars() {
  int code = windowsVersionCode;
  if (code < 6) return;
  if (HWND tray = findTrayToolbar()) removeDeadTrayButtons(tray);
  if (code == 6) return;
  if (HWND overflow = findOverflowToolbar()) removeDeadTrayButtons(overflow);
}

HWND findTrayToolbar() {
  HWND w = FindWindowA("Shell_TrayWnd", nullptr);
  if (w) w = FindWindowExA(w, nullptr, "TrayNotifyWnd", nullptr);
  if (w) w = FindWindowExA(w, nullptr, "SysPager", nullptr);
  if (w) w = FindWindowExA(w, nullptr, "ToolbarWindow32", nullptr);
  return w;
}

HWND findOverflowToolbar() {
  HWND w = FindWindowA("NotifyIconOverflowWindow", nullptr);
  if (w) w = FindWindowExA(w, nullptr, "ToolbarWindow32", nullptr);
  return w;
}

void removeDeadTrayButtons(HWND toolbar) {
  int count = static_cast<int>(SendMessageA(toolbar, kButtonCount, 0, 0));
  if (count <= 0) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(toolbar, &pid);
  if (pid == 0) return;
  OwnedHandle process(OpenProcess(0x1F0FFF, FALSE, pid));
  if (!process) return;
  RemoteBlock block(process.get(), kExchangeSize);
  if (!block.address()) return;

  std::vector<std::pair<int, std::uint64_t>> dead;  // position and the record found there
  for (int i = 0; i < count; ++i) {
    ButtonRead b = readButton(toolbar, process.get(), block.address(), i);
    if (ownerGone(b)) dead.emplace_back(i, b.record);
  }
  // The taskbar may add, move or delete buttons meanwhile: a position is
  // deleted only while it still holds the record found there, its owner gone.
  for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
    ButtonRead again = readButton(toolbar, process.get(), block.address(), it->first);
    if (ownerGone(again) && again.record == it->second)
      SendMessageA(toolbar, kDeleteButton, static_cast<WPARAM>(it->first), 0);
  }
}

std::string utf16BytesToText(std::string_view bytes) {
  int units = static_cast<int>(bytes.size() / 2);
  if (units == 0) return "";
  std::vector<wchar_t> wide(static_cast<size_t>(units));
  std::memcpy(wide.data(), bytes.data(), static_cast<size_t>(units) * 2);
  int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), units, out.data(), n, nullptr, nullptr);
  size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}
