// Waiting without freezing the windows of the waiting thread.
#pragma once

#include <cstdint>

// Waits amount x factor milliseconds, the factor being 1, 1000, 60000 or
// 3600000 for units 0 to 3 and the unit value itself for any other unit.
// Window messages of the calling thread are dispatched while it waits, so on
// the user-interface thread every handler of its windows can run inside it.
// A wait of 0 or below (amount x factor) returns at once.
void delay(int amount, int unit = 0);

// The waitable-timer due time of delay(amount, unit): a negative count of
// 100-nanosecond steps (relative), or 0 or above for a wait of 0 or below.
std::int64_t delayDueTime(int amount, int unit);
