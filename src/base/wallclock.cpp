#include "base/wallclock.h"

#include <chrono>
#include <utility>

namespace {

// Set and read on the main thread only.
std::function<int64_t()> Source;

} // namespace

int64_t WallClockMs() {
  if (Source)
    return Source();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SetWallClock(std::function<int64_t()> source) {
  Source = std::move(source);
}
