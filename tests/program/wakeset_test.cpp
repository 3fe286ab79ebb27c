// What the main loop sleeps on between ticks, as the core reports it.

#include "base/clock.h"
#include "program/appcore.h"
#include "program/selftest.h"
#include "program/wakeup.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary directory holding the core's settings file and data path.
class WakeSet : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrel_wake_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    Core = std::make_unique<TAppCore>(Dir + "/ostrel_ics.ini", Dir + "/ostrel_ics");
  }
  void TearDown() override {
    // The core is destroyed before the directory it writes to is removed.
    Core.reset();
    fs::remove_all(Dir);
  }

  // Clock is declared before Scope because members are built in declaration order. TickMs reads
  // this clock, which starts at 2,000,000 ms.
  TManualClock Clock{2'000'000};
  TScopedClock Scope{Clock};
  std::string Dir;
  std::unique_ptr<TAppCore> Core;
};

TEST_F(WakeSet, TheCoreSleepsUntilItsEarliestDeadline) {
  TAppCore &core = *Core;
  const int64_t start = TickMs();
  struct TRow {
    const char *State;
    std::function<void()> Enter;
    std::function<int64_t()> Expected;
  };
  // The rows run in order, and each one builds on the state the previous one left. After the first
  // refresh nothing is due. A state change 10 ms later falls inside the gate, so it waits for the
  // gate that ends at start + 2 intervals. Once that refresh is shown, nothing is due again. A
  // running clock makes every gate a deadline. When offline, the pending reconnect time is the
  // deadline.
  const TRow rows[] = {
      {"first start: the status line waits for the gate", [] {},
       [&] { return core.LastRefresh + TAppCore::RefreshIntervalMs; }},
      {"offline and shown: nothing is due",
       [&] {
         Clock.Advance(TAppCore::RefreshIntervalMs);
         core.Tick();
       },
       [] { return int64_t(-1); }},
      {"status text changed inside the gate",
       [&] {
         Clock.Advance(10);
         core.Session.State = ssConnecting;
         core.Tick();
       },
       [&] { return start + 2 * TAppCore::RefreshIntervalMs; }},
      {"the gate has passed: shown",
       [&] {
         Clock.Set(start + 2 * TAppCore::RefreshIntervalMs);
         core.Tick();
       },
       [] { return int64_t(-1); }},
      {"a running clock is shown: every gate",
       [&] { core.ShowsRunningClock = [] { return true; }; },
       [&] { return core.LastRefresh + TAppCore::RefreshIntervalMs; }},
      {"offline, reconnect pending",
       [&] {
         core.ShowsRunningClock = nullptr;
         core.Session.State = ssOffline;
         Clock.Advance(TAppCore::RefreshIntervalMs);
         core.Session.ReconnectAt = TickMs() + 5000;
         core.Tick();
       },
       [&] { return core.Session.ReconnectAt; }},
  };
  for (const TRow &row : rows) {
    row.Enter();
    // The wake set is built fresh from the core's state after each step.
    const TWakeSet wake = core.WakeSet();
    EXPECT_EQ(wake.DeadlineMs, row.Expected()) << row.State;
    // Without an engine or a connection nothing is watched.
    EXPECT_TRUE(wake.Descriptors.empty()) << row.State;
    EXPECT_TRUE(wake.Writable.empty()) << row.State;
  }
}

// Until keeps the earliest deadline and ignores -1, so 700, -1 and 900 leave 700.
TEST_F(WakeSet, WaitingEndsAtTheDeadlineOrAtOnceWhenItHasPassed) {
  TWakeSet wake;
  wake.Until(TickMs() + 700);
  wake.Until(-1);
  wake.Until(TickMs() + 900);
  EXPECT_EQ(wake.DeadlineMs, TickMs() + 700);
  const int64_t due = wake.DeadlineMs;
  // With nothing to watch, the wait ends at the deadline and returns false, and the manual clock
  // lands exactly on it.
  EXPECT_FALSE(WaitForWake(wake));
  EXPECT_EQ(TickMs(), due);
  // A second wait on the same passed deadline returns at once without moving the clock.
  EXPECT_FALSE(WaitForWake(wake));
  EXPECT_EQ(TickMs(), due) << "a deadline that has passed does not wait";
}

TEST_F(WakeSet, TheSelfTestStepsAreDeadlines) {
  TSelfTest selfTest(*Core);
  selfTest.TimeoutMs = 20000;
  EXPECT_EQ(selfTest.NextDeadlineMs(), TickMs()) << "not started: at once";
  const int64_t start = TickMs();
  ASSERT_TRUE(selfTest.Step());
  // After the first step the self-test waits for the login until one millisecond past TimeoutMs.
  EXPECT_EQ(selfTest.NextDeadlineMs(), start + 20000 + 1) << "waiting for the login";
  Core->Session.State = ssOnline;
  Clock.Advance(300);
  // Being online makes the next step due immediately.
  EXPECT_EQ(selfTest.NextDeadlineMs(), TickMs()) << "logged in: at once";
  ASSERT_TRUE(selfTest.Step());
  const int64_t loggedIn = TickMs();
  EXPECT_EQ(selfTest.NextDeadlineMs(), loggedIn + 1500) << "the first command";
  Core->Session.State = ssOffline; // nothing is sent for real
}

} // namespace
