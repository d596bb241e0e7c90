#include "bridge/local_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/text.h"

int listLocalProcesses(Array1<std::string>* names, Array1<int>* ids) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  if (names) names->clear();
  if (ids) ids->clear();
  int count = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (names) names->append(text::upToZero(std::string_view(entry.szExeFile, sizeof entry.szExeFile)));
    if (ids) ids->append(static_cast<int>(entry.th32ProcessID));
    ++count;
  }
  CloseHandle(snapshot);
  return count;
}

bool terminateProcessById(int id) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id));
  if (!process) return false;
  bool ended = TerminateProcess(process, 0) != FALSE;
  CloseHandle(process);
  return ended;
}
