// The thread starter: runs a routine on a new thread with at most one integer
// argument. Nobody waits for such a thread; a thread that must end on request
// is a worker (platform/workers.h).
#pragma once

bool startThread(void (*routine)());
bool startThread(void (*routine)(int), int argument);
