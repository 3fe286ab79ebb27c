#pragma once
// The main loop's sleep between two ticks.

#include "base/wakeset.h"

// Sleeps on the program's clock until a descriptor is ready or the deadline
// has come; returns at once when it has passed. True when a descriptor is
// ready.
bool WaitForWake(const TWakeSet &wake);
