#pragma once
// The one millisecond clock of the program. Every time-out, delay and time
// stamp reads TickMs(); tests swap in a TManualClock and advance it instead of
// sleeping.

#include <atomic>
#include <cstdint>
#include <vector>

class TClockSource {
public:
  virtual ~TClockSource() = default;
  virtual int64_t NowMs() = 0;
  virtual void SleepMs(int64_t ms) = 0;
  // Waits until one of the descriptors is ready (readable, writable) or ms
  // have passed (ms < 0: no limit); true when one is ready. Real time waits
  // in poll().
  virtual bool WaitReady(const std::vector<int> &readable, const std::vector<int> &writable,
                         int64_t ms);
};

// Milliseconds since an arbitrary start (monotonic), from the current source.
int64_t TickMs();
// Waits on the current source: real time normally, simulated time in tests.
void SleepMs(int64_t ms);
// Waits on the current source until a descriptor is readable or ms have
// passed (ms < 0: no limit); true when one is readable.
bool WaitReadable(const std::vector<int> &descriptors, int64_t ms);
// The same with descriptors watched for room to write as well.
bool WaitReady(const std::vector<int> &readable, const std::vector<int> &writable, int64_t ms);
// Installs a source (nullptr restores the steady system clock). The caller
// keeps ownership and must restore the default before the source dies.
void SetClockSource(TClockSource *source);

// A clock that only moves when told to. SleepMs advances it, so code that
// waits with a time-out finishes at once in simulated time; WaitReadable
// WaitReady returns at once when a descriptor is ready, else advances by
// the wait.
class TManualClock : public TClockSource {
public:
  explicit TManualClock(int64_t startMs = 1'000'000) : Now(startMs) {}
  int64_t NowMs() override { return Now.load(); }
  void SleepMs(int64_t ms) override;
  bool WaitReady(const std::vector<int> &readable, const std::vector<int> &writable,
                 int64_t ms) override;
  void Advance(int64_t ms) { Now.fetch_add(ms); }
  void Set(int64_t ms) { Now.store(ms); }

private:
  std::atomic<int64_t> Now;
};

// Installs a clock for the lifetime of a scope (tests).
class TScopedClock {
public:
  explicit TScopedClock(TClockSource &source) { SetClockSource(&source); }
  ~TScopedClock() { SetClockSource(nullptr); }
  TScopedClock(const TScopedClock &) = delete;
  TScopedClock &operator=(const TScopedClock &) = delete;
};
