// When the engine player needs the main loop next, state by state, and the
// engine's end waking a loop that sleeps.

#include "base/clock.h"
#include "base/wakeevent.h"
#include "base/wakeset.h"
#include "bot_fixture.h"
#include "botsettings.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The scripted engine can be watched like a pipe.
class BotDeadline : public BotFixture {
protected:
  // The scripted engine reports the wake event's descriptor as its output, so the bot can wait on
  // it as on a pipe. Kibitz is off so that drained commands hold only moves and flags. The engine
  // announces only Ponder.
  void SetUp() override {
    BotFixture::SetUp();
    Script->Descriptor = EngineOutput.Descriptor();
    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.Ponder = true;
      settings.Kibitz = TKibitz::Nothing;
    });
    UciAnswer = "option name Ponder type check default false\nuciok\n";
  }

  // The keep-alive is due one millisecond after its interval has passed since the session last
  // sent.
  int64_t KeepAlive() const { return Session.LastSendTick + TClockWatch::KeepAliveMs + 1; }

  TWakeEvent EngineOutput;
};

// Each row's Enter builds on the state the row before left, so the order of rows matters. Expected
// is computed after Enter, because the clock may have moved.
TEST_F(BotDeadline, EachStateReportsItsNextDeadline) {
  DrainCommands();
  const int64_t start = TickMs();
  struct TRow {
    const char *State;
    std::function<void()> Enter;
    std::function<int64_t()> Expected;
  };
  const TRow rows[] = {
      {"online, engine player off", [] {}, [] { return int64_t(-1); }},
      {"idle online: the keep-alive",
       [&] {
         ASSERT_TRUE(Activate());
         DrainCommands();
       },
       [&] { return KeepAlive(); }},
      {"searching: the engine's silence in a one-minute game", [&] { Board(); },
       [&] { return TickMs() + 1500; }},
      {"pondering: the opponent's flag",
       [&] {
         // The engine's ponder move lets the bot ponder on e7e5 during Black's turn, so the next
         // deadline is Black's flag.
         EngineSays("bestmove e2e4 ponder e7e5");
         Clock.Advance(100);
         Board("e4", 100);
         DrainCommands();
       },
       [&] { return TickMs() + Served.BlackMs + TClockWatch::FlagMarginMs + 1; }},
      {"another reply: the stop's time-out",
       [&] {
         // d5 is not the pondered e5, so the bot stops the ponder search, and its deadline becomes
         // the stop's time-out.
         Clock.Advance(2000);
         Board("d5");
         DrainCommands();
       },
       [&] { return TickMs() + TSearchDriver::StopTimeoutMs + 1; }},
      {"an engine that cannot be watched is polled", [&] { Script->Descriptor = -1; },
       [&] { return TickMs() + TEngine::PollIntervalMs; }},
      {"engine player off again",
       [&] {
         Bot.EngineHost().Stop();
         Bot.Deactivate();
       },
       [] { return int64_t(-1); }},
  };
  for (const TRow &row : rows) {
    row.Enter();
    // A failed ASSERT inside Enter returns only from the lambda, so the loop checks for it here.
    if (HasFatalFailure())
      return;
    EXPECT_EQ(Bot.NextDeadlineMs(), row.Expected()) << row.State;
    // A connected session has no deadline of its own.
    EXPECT_EQ(Session.NextDeadlineMs(), -1) << row.State;
  }
  EXPECT_GE(TickMs(), start);

  // The server goes away: the session's reconnect is due.
  Server.Drop();
  ASSERT_TRUE(PumpUntil([&] { return Session.IsReconnectPending(); }));
  EXPECT_EQ(Session.NextDeadlineMs(), Session.ReconnectAt);
  // The first reconnect delay is in seconds, hence the factor of 1000.
  EXPECT_EQ(Session.NextDeadlineMs(), TickMs() + TIcsSession::ReconnectDelays[0] * 1000);
}

// Ponder is off, so after its reply the bot only waits on Black's clock, set to 500 ms.
TEST_F(BotDeadline, TheFlagIsClaimedAtItsDeadlineNotBefore) {
  ASSERT_TRUE(Activate());
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Ponder = false; });
  Board();
  EngineSays("bestmove e2e4");
  Served.BlackMs = 500;
  Board("e4", 100);
  DrainCommands();
  const int64_t flagAt = Bot.NextDeadlineMs();
  EXPECT_EQ(flagAt, TickMs() + 500 + TClockWatch::FlagMarginMs + 1);
  // One millisecond before the deadline no flag is sent, and at the deadline exactly one is.
  Clock.Set(flagAt - 1);
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Clock.Set(flagAt);
  Pump();
  EXPECT_THAT(DrainCommands(), ElementsAre("flag"));
  // Claimed once for this ply: only the keep-alive is left.
  EXPECT_EQ(Bot.NextDeadlineMs(), KeepAlive());
}

// A real engine program, killed while the loop sleeps on its output.
class BotEngineEnd : public BotFixture {
protected:
  // The fake engine is a real process and needs the machine's time, not the manual clock.
  BotEngineEnd() { ManualTime = false; }
};

// Lists the children of the calling thread from Linux's /proc. The engine must have been started
// by this thread to show up here.
std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> pids;
  std::ifstream file("/proc/self/task/" + std::to_string(::gettid()) + "/children");
  for (pid_t pid; file >> pid;)
    pids.push_back(pid);
  return pids;
}

TEST_F(BotEngineEnd, TheEngineDyingWakesTheSleepingLoop) {
  Bot.EngineHost().SetStreamFactory(nullptr);
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = OSTREL_FAKE_ENGINE; });
  ASSERT_TRUE(Activate());
  Statuses.clear();
  const std::vector<pid_t> children = OwnChildren();
  ASSERT_EQ(children.size(), 1u);
  ASSERT_GE(Bot.WakeDescriptor(), 0);

  std::thread killer([pid = children[0]] { ::kill(pid, SIGKILL); });
  int wakes = 0;
  bool byDescriptor = false;
  // Mimics the main loop: it sleeps on the descriptors until the bot reports the engine's end. It
  // gives up after 100 wakes so the test cannot hang.
  while (Statuses.empty() && wakes < 100) {
    // As the main loop sleeps: the descriptors, else the next deadline.
    int64_t deadline = Bot.NextDeadlineMs();
    const int64_t reconnect = Session.NextDeadlineMs();
    // The earlier of the two deadlines, where -1 means none.
    if (reconnect >= 0 && (deadline < 0 || reconnect < deadline))
      deadline = reconnect;
    const int64_t waitMs = deadline < 0 ? 10000 : std::max<int64_t>(0, deadline - TickMs());
    TWakeSet wake;
    Session.AddWakes(wake);
    wake.Watch(Bot.WakeDescriptor());
    const bool ready = WaitReady(wake.Descriptors, wake.Writable, std::min<int64_t>(waitMs, 10000));
    // Records whether any wait ended because a descriptor was ready rather than because time ran
    // out.
    byDescriptor = byDescriptor || ready;
    ++wakes;
    Pump();
  }
  killer.join();
  EXPECT_TRUE(byDescriptor);
  // The bot starts the engine again and counts the restart against a limit of three.
  EXPECT_THAT(Statuses, ElementsAre(std::make_pair(
                            std::string("The engine stopped: started again (1 of 3)"), true)));
  EXPECT_TRUE(Bot.Active());
  EXPECT_GE(Bot.WakeDescriptor(), 0);
  int status = 0;
  // -1 from waitpid shows the bot has already collected the killed child.
  EXPECT_EQ(::waitpid(children[0], &status, WNOHANG), -1) << "the dead engine is left to collect";
  Bot.EngineHost().Stop();
  // After Stop, no child process remains to be collected.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << "a child is left to collect";
}

} // namespace
} // namespace bottest
