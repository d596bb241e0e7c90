// The process-wide random-number generator: one sequence shared by every
// thread, seeded from the tick count or with a given value.
#pragma once

#include <optional>

void seedRandom(std::optional<unsigned> seed = std::nullopt);  // no value: the tick count

// A whole number between low and high, both included (the bounds may come in either order).
int randomBetween(int low, int high);
