#include "base/clock.h"

#include <gtest/gtest.h>

// While a TScopedClock holds a TManualClock, TickMs follows it, and SleepMs advances it at once
// instead of waiting.
TEST(Clock, ManualClockMovesOnlyWhenAdvancedOrSlept) {
  TManualClock manual(5000);
  TScopedClock scope(manual);
  EXPECT_EQ(TickMs(), 5000);
  manual.Advance(250);
  EXPECT_EQ(TickMs(), 5250);
  SleepMs(1000);
  EXPECT_EQ(TickMs(), 6250);
}

TEST(Clock, SteadyClockIsRestoredAfterScope) {
  {
    TManualClock manual(7);
    TScopedClock scope(manual);
    EXPECT_EQ(TickMs(), 7);
  }
  const int64_t before = TickMs();
  SleepMs(2);
  EXPECT_GE(TickMs() - before, 2);
}
