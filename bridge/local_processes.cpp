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

bool terminateProcessById(int id) {
  OwnedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id)));
  return process && TerminateProcess(process.get(), 0) != FALSE;
}
