#include "bridge/local_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include <utility>

#include "platform/handle_owner.h"
#include "platform/text.h"

namespace {

// Only the processes: a snapshot that also walks modules is the kind that fails
// while modules load.
HANDLE systemSnapshot() { return CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0); }

ProcessSnapshotSource snapshotSource = systemSnapshot;

constexpr int kSnapshotAttempts = 5;

}  // namespace

ProcessSnapshotSource setProcessSnapshotSource(ProcessSnapshotSource source) {
  return std::exchange(snapshotSource, source ? source : systemSnapshot);
}

int listLocalProcesses(Array1<std::string>* names, Array1<int>* ids) {
  // Every computer runs at least this process, so an empty walk is a failed one too.
  OwnedHandle snapshot;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  BOOL more = FALSE;
  for (int attempt = 0; attempt < kSnapshotAttempts && !more; ++attempt) {
    if (attempt > 0) Sleep(static_cast<DWORD>(10 * attempt));
    snapshot.reset(snapshotSource());
    more = snapshot && Process32First(snapshot.get(), &entry);
  }
  if (!more) return 0;
  if (names) names->clear();
  if (ids) ids->clear();
  int count = 0;
  for (; more; more = Process32Next(snapshot.get(), &entry)) {
    if (names) names->append(text::upToZero(std::string_view(entry.szExeFile, sizeof entry.szExeFile)));
    if (ids) ids->append(static_cast<int>(entry.th32ProcessID));
    ++count;
  }
  return count;
}

bool mayEndProcess(int id) {
  constexpr int kIdleProcess = 0, kSystemProcess = 4;
  return id != kIdleProcess && id != kSystemProcess && static_cast<DWORD>(id) != GetCurrentProcessId();
}

bool terminateProcessById(int id) {
  if (!mayEndProcess(id)) return false;
  OwnedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id)));
  return process && TerminateProcess(process.get(), 0) != FALSE;
}

bool imageFileNameIs(std::wstring_view imagePath, std::wstring_view exeName) {
  size_t slash = imagePath.find_last_of(L"\\/");
  std::wstring_view fileName = slash == std::wstring_view::npos ? imagePath : imagePath.substr(slash + 1);
  return !exeName.empty() && fileName == exeName;
}

bool terminateProcessNamed(int id, std::wstring_view exeName) {
  if (!mayEndProcess(id)) return false;
  // The handle holds the process, so the name read is the name of the process ended.
  OwnedHandle process(
      OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id)));
  if (!process) return false;
  std::wstring path(32768, L'\0');  // the longest path the system has
  DWORD length = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &length)) return false;
  path.resize(length);
  if (!imageFileNameIs(path, exeName)) return false;
  return TerminateProcess(process.get(), 0) != FALSE;
}
