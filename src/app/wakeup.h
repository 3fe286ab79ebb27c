#pragma once
// What the main loop waits on between two ticks: descriptors that become
// readable when something is to be done (server bytes, engine output, a
// reader thread's wake-up), and the earliest time some part of the program
// needs a tick. The headless loop waits with poll(); the window watches the
// same descriptors with socket notifiers and one single-shot timer.

#include <cstdint>
#include <vector>

struct TWakeSet {
  std::vector<int> Descriptors; // readable means: tick now
  int64_t DeadlineMs = -1;      // a TickMs() time; -1 when nothing is due
};
