#include "tests/support/process_job.h"

#include <cstddef>

namespace {

// Held, never closed, for the life of the program: its closing, by the
// system when the program ends, is what ends the processes left in the job.
// It is not inheritable, so no child keeps the job open after the program.
HANDLE job = nullptr;

}  // namespace

bool holdChildrenInJob() {
  if (job) return true;
  HANDLE created = CreateJobObjectW(nullptr, nullptr);
  if (!created) return false;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // A test program started by another (a child half of a test) is already in
  // its parent's job; the system nests the new job inside that one.
  if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
      !AssignProcessToJobObject(created, GetCurrentProcess())) {
    DWORD error = GetLastError();
    CloseHandle(created);
    SetLastError(error);
    return false;
  }
  job = created;
  return true;
}

bool isInThisProgramsJob(HANDLE process) {
  if (!job) return true;
  BOOL member = FALSE;
  return IsProcessInJob(process, job, &member) && member;
}

std::vector<DWORD> jobMemberIds() {
  std::vector<DWORD> ids;
  if (!job) return ids;
  // Room for far more processes than a test starts at once; the list grows
  // when the job holds more.
  for (DWORD room = 64;; room *= 2) {
    const size_t bytes = offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList) + room * sizeof(ULONG_PTR);
    std::vector<unsigned char> buffer(bytes);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(bytes), nullptr)) {
      if (GetLastError() == ERROR_MORE_DATA && room < 65536) continue;
      return ids;
    }
    if (list->NumberOfProcessIdsInList < list->NumberOfAssignedProcesses && room < 65536) continue;
    // Read through a pointer of its own: the declared array has one element.
    const ULONG_PTR* listed = reinterpret_cast<const ULONG_PTR*>(
        buffer.data() + offsetof(JOBOBJECT_BASIC_PROCESS_ID_LIST, ProcessIdList));
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
      DWORD id = static_cast<DWORD>(listed[i]);
      if (id != GetCurrentProcessId()) ids.push_back(id);
    }
    return ids;
  }
}

std::vector<OwnedHandle> openJobMembersAmong(const std::vector<DWORD>& ids, DWORD access) {
  std::vector<OwnedHandle> members;
  for (DWORD id : ids) {
    // IsProcessInJob asks for the full query right under Wine.
    OwnedHandle process(OpenProcess(access | PROCESS_QUERY_INFORMATION, FALSE, id));
    // The handle holds the process: the one checked is the one handed out.
    if (process && job && isInThisProgramsJob(process.get())) members.push_back(std::move(process));
  }
  return members;
}
