// The thread starter: runs a routine on a new thread with at most one integer
// argument. Nobody waits for such a thread unless its handle is kept.
#pragma once

#include <windows.h>

#include "platform/handle_owner.h"

using ThreadHandle = OwnedHandle;

bool startThread(void (*routine)());
bool startThread(void (*routine)(int), int argument);
// As startThread, keeping the handle (empty when the thread did not start).
ThreadHandle startThreadKept(void (*routine)(int), int argument);
// Ends a thread at once, wherever it is (the caller makes sure that is safe).
bool forceEndThread(const ThreadHandle& thread);
