#include "base/clock.h"

#include <chrono>
#include <thread>

namespace {

class TSteadyClock : public TClockSource {
public:
  int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

TSteadyClock SteadyClock;
std::atomic<TClockSource *> Current{&SteadyClock};

} // namespace

int64_t TickMs() {
  return Current.load()->NowMs();
}

void SleepMs(int64_t ms) {
  Current.load()->SleepMs(ms);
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
