#pragma once
// What the main loop waits on between two ticks: descriptors that become
// ready when something is to be done (server bytes, room in the socket for
// bytes that wait, engine output), and the earliest time some part of the
// program needs a tick. The headless loop waits with poll(); the window
// watches the same descriptors with socket notifiers and one single-shot
// timer.

#include <cstdint>
#include <vector>

struct TWakeSet {
  std::vector<int> Descriptors; // readable means: tick now
  std::vector<int> Writable;    // writable means: tick now
  int64_t DeadlineMs = -1;      // a TickMs() time; -1 when nothing is due

  // Keeps the earlier of the present deadline and at (-1: none).
  void Until(int64_t at) {
    if (at >= 0 && (DeadlineMs < 0 || at < DeadlineMs))
      DeadlineMs = at;
  }
  // Adds a descriptor unless it is -1.
  void Watch(int descriptor) {
    if (descriptor >= 0)
      Descriptors.push_back(descriptor);
  }
  void WatchWrite(int descriptor) {
    if (descriptor >= 0)
      Writable.push_back(descriptor);
  }
};
