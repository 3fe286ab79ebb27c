/*
 * Turns the wake set's absolute deadline into a poll timeout: negative waits forever, a passed
 * deadline gives 0.
 */
#include "program/wakeup.h"

#include "base/clock.h"

#include <algorithm>

bool WaitForWake(const TWakeSet &wake) {
  const int64_t timeoutMs =
      wake.DeadlineMs < 0 ? -1 : std::max<int64_t>(0, wake.DeadlineMs - TickMs());
  return WaitReady(wake.Descriptors, wake.Writable, timeoutMs);
}
