#include "platform/files.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/handle_owner.h"
#include "platform/wide.h"

namespace {
// Others may go on reading, writing or deleting a file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}  // namespace

std::optional<Bytes> tryReadWholeFile(std::string_view path) {
  OwnedHandle f{CreateFileW(toWide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!f) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > kMostWholeFileBytes) return std::nullopt;
  Bytes out;
  try {
    out.resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  size_t done = 0;
  while (done < out.size()) {
    DWORD got = 0;
    // A part of a file is no picture and no copy of it: all or nothing.
    if (!ReadFile(f.get(), out.data() + done, static_cast<DWORD>(out.size() - done), &got, nullptr) || got == 0)
      return std::nullopt;
    done += got;
  }
  return out;
}

Bytes readWholeFile(std::string_view path) { return tryReadWholeFile(path).value_or(Bytes{}); }

namespace {
bool writeAll(HANDLE f, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    if (!WriteFile(f, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, nullptr) || put == 0)
      return false;
    done += put;
  }
  return true;
}
}  // namespace

bool writeWholeFile(std::string_view path, const Bytes& bytes) {
  OwnedHandle f{CreateFileW(toWide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr)};
  return f && writeAll(f.get(), bytes);
}

bool replaceWholeFile(std::string_view path, const Bytes& bytes) {
  std::wstring target = toWide(path);
  // Windows renames over neither a folder nor a read-only file; Wine does
  // over the second, which its owner marked to be kept as it is.
  if (DWORD a = GetFileAttributesW(target.c_str());
      a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return false;
  // In the same folder, so that putting it in place is a rename on one volume.
  std::wstring::size_type slash = target.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
  wchar_t fresh[MAX_PATH] = {};
  if (!GetTempFileNameW(folder.c_str(), L"kpd", 0, fresh)) return false;
  bool written;
  {
    OwnedHandle f{CreateFileW(fresh, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    // On the disk before the rename, or a crash could leave the name on a file without them.
    written = f && writeAll(f.get(), bytes) && FlushFileBuffers(f.get());
  }
  if (written && MoveFileExW(fresh, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(fresh);
  return false;
}

bool isFile(std::string_view path) {
  DWORD a = GetFileAttributesW(toWide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool setClipboardText(std::string_view text) {
  std::wstring w = toWide(text);
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  bool ok = false;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t))) {
    if (void* target = GlobalLock(block)) {
      std::memcpy(target, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!ok) GlobalFree(block);  // the clipboard owns it only when the call succeeded
  }
  CloseClipboard();
  return ok;
}

std::string clipboardText() {
  if (!OpenClipboard(nullptr)) return "";
  std::string out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      out = fromWide(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}
