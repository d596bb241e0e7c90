#include "bridge/local_processes.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/handle_owner.h"
#include "platform/text.h"

int listLocalProcesses(Array1<std::string>* names, Array1<int>* ids) {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
  if (!snapshot) return 0;
  if (names) names->clear();
  if (ids) ids->clear();
  int count = 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.get(), &entry); more;
       more = Process32Next(snapshot.get(), &entry)) {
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
