/*
 * Routes every time read, sleep and descriptor wait through one replaceable clock source, held in
 * an atomic pointer that defaults to the steady system clock. The base WaitReady waits in real
 * time with poll(). TManualClock instead moves its own counter: SleepMs adds to it, and WaitReady
 * checks the descriptors without blocking, advances simulated time by the wait and checks again.
 * It blocks only when the wait has no limit.
 */
#include "base/clock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <poll.h>
#include <thread>

namespace {

// Readiness within timeoutMs of real time (< 0: no limit). Descriptors below
// 0 are left out.
bool PollReady(const std::vector<int> &readable, const std::vector<int> &writable,
               int64_t timeoutMs) {
  std::vector<pollfd> watched;
  watched.reserve(readable.size() + writable.size());
  for (const int fd : readable)
    if (fd >= 0)
      watched.push_back(pollfd{fd, POLLIN, 0});
  for (const int fd : writable)
    if (fd >= 0)
      watched.push_back(pollfd{fd, POLLOUT, 0});
  // poll() takes -1 as no limit and an int, so larger waits are capped.
  const int timeout = timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, INT_MAX));
  const int ready = ::poll(watched.data(), watched.size(), timeout);
  // A time-out gives 0 and an error such as an interrupted call gives -1; both count as not ready.
  // With no descriptors at all, poll() only waits.
  return ready > 0;
}

class TSteadyClock : public TClockSource {
public:
  int64_t NowMs() override {
    using namespace std::chrono;
    // steady_clock never goes back, so differences of two readings stay valid when the wall clock
    // is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

TSteadyClock SteadyClock;
// Atomic, so other threads read the clock while a test swaps the source.
std::atomic<TClockSource *> Current{&SteadyClock};

} // namespace

int64_t TickMs() {
  return Current.load()->NowMs();
}

void SleepMs(int64_t ms) {
  Current.load()->SleepMs(ms);
}

bool WaitReadable(const std::vector<int> &descriptors, int64_t ms) {
  return Current.load()->WaitReady(descriptors, {}, ms);
}

bool WaitReady(const std::vector<int> &readable, const std::vector<int> &writable, int64_t ms) {
  return Current.load()->WaitReady(readable, writable, ms);
}

bool TClockSource::WaitReady(const std::vector<int> &readable, const std::vector<int> &writable,
                             int64_t ms) {
  return PollReady(readable, writable, ms);
}

void SetClockSource(TClockSource *source) {
  Current.store(source ? source : &SteadyClock);
}

void TManualClock::SleepMs(int64_t ms) {
  if (ms > 0)
    Now.fetch_add(ms);
  // Let the threads this caller waits for run, as a real sleep would.
  std::this_thread::yield();
}

bool TManualClock::WaitReady(const std::vector<int> &readable, const std::vector<int> &writable,
                             int64_t ms) {
  // A descriptor already ready ends the wait without moving simulated time.
  if (PollReady(readable, writable, 0))
    return true;
  // Nothing is due in simulated time: only a descriptor can end the wait.
  if (ms < 0)
    return PollReady(readable, writable, -1);
  // A finite wait passes at once in simulated time, followed by one last check that does not
  // block.
  SleepMs(ms);
  return PollReady(readable, writable, 0);
}
