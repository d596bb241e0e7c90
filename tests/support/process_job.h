// The job that every test program puts itself in at its start: each process
// it starts, and each process those start in turn, belongs to the job too,
// and the system ends every one still running once the test program has
// ended, however it ended (returned, failed an assertion, was killed at its
// time-out).
//
// Under Wine a process started from a test holds the test's standard output
// for as long as it runs, whatever handles it was given; ctest reads that
// output until it closes. A child left running (a hanging run of the fake adb
// that its test never waited for, a program a test did not close) would keep
// ctest waiting for the test's time-out.
//
// The job sets nothing else: its processes start, end and start children
// (and jobs of their own) as they would outside it. Only a start that asks
// to leave the job (CREATE_BREAKAWAY_FROM_JOB) is refused, so that nothing a
// test starts slips out of it; the program under test never asks to.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/handle_owner.h"

// Puts this process into a new job of that kind. Called once, by the test
// programs' main, before any test runs. False (GetLastError says why) when the
// system refused: the program then runs without the job.
bool holdChildrenInJob();

// Whether the process belongs to this program's job; true when the program
// has no job (then nothing tells).
bool isInThisProgramsJob(HANDLE process);

// The ids of the processes in this program's job, this program excepted;
// none when it has no job.
std::vector<DWORD> jobMemberIds();

// Opens, with `access`, each process under these ids that belongs to this
// program's job, and leaves out the others. An id is only a name until it is
// opened: a member that ends after the ids were read leaves its id free, and
// Wine hands it on to a process of any program, another test program's run of
// the fake adb among them.
std::vector<OwnedHandle> openJobMembersAmong(const std::vector<DWORD>& ids, DWORD access);
