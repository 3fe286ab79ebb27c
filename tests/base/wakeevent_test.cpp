/*
 * Checks that a wake event's descriptor stays readable from the first Signal until one Clear,
 * however many signals came, and how WaitReadable treats the time limit under a manual clock.
 */
#include "base/clock.h"
#include "base/wakeevent.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A zero time limit under a private manual clock makes this a check of readiness that never waits.
bool Readable(const TWakeEvent &wake) {
  TManualClock clock(100);
  TScopedClock scope(clock);
  return WaitReadable({wake.Descriptor()}, 0);
}

TEST(WakeEvent, SignalsStayUntilOneClearTakesThemAll) {
  TWakeEvent wake;
  ASSERT_GE(wake.Descriptor(), 0);
  EXPECT_FALSE(Readable(wake));
  wake.Signal();
  wake.Signal();
  wake.Signal();
  EXPECT_TRUE(Readable(wake));
  wake.Clear();
  EXPECT_FALSE(Readable(wake));
  // Clearing what is not signalled neither waits nor breaks anything.
  wake.Clear();
  wake.Signal();
  EXPECT_TRUE(Readable(wake));
}

TEST(WakeEvent, ManualClockWaitsAdvanceOnlyWhenNothingIsReady) {
  TManualClock clock(1000);
  TScopedClock scope(clock);
  TWakeEvent wake;
  // Nothing is ready, so the manual clock is moved forward by the full 250 ms. A ready descriptor
  // returns at once and leaves the clock at 1250.
  EXPECT_FALSE(WaitReadable({wake.Descriptor()}, 250));
  EXPECT_EQ(TickMs(), 1250);
  wake.Signal();
  EXPECT_TRUE(WaitReadable({wake.Descriptor()}, 250));
  EXPECT_EQ(TickMs(), 1250);
  // Without a limit only the descriptor can end the wait.
  wake.Clear();
  // With a limit of -1, only the other thread's Signal can end the wait.
  std::thread later([&] { wake.Signal(); });
  EXPECT_TRUE(WaitReadable({wake.Descriptor()}, -1));
  later.join();
  EXPECT_EQ(TickMs(), 1250);
}

} // namespace
