#pragma once
// Calendar time for the stamps a user reads, such as when a chat line came.
// Time-outs and delays never use it: they run on TickMs(). Tests install a
// source of their own.

#include <cstdint>
#include <functional>

// Milliseconds since 1970 (UTC).
int64_t WallClockMs();
// Replaces the system's calendar time; an empty source restores it.
void SetWallClock(std::function<int64_t()> source);
