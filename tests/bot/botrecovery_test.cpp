// The engine failing under an unattended account: crashes at each stage of a
// game, the restart budget and what happens once it is spent, a search that
// hangs or runs into its clock's floor, and the watchdog.

#include "base/text.h"
#include "bot_fixture.h"
#include "botsettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <unistd.h>

namespace bottest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

// Every start makes a fresh scripted engine that answers its handshake.
class BotRecovery : public BotFixture {
protected:
  // Installs a stream factory that runs on every engine start. It counts the attempt in Starts and
  // fails the start by returning null while RefuseStarts is set. Otherwise it swaps in a new
  // TScript that keeps only the old script's Reply, so a crashed script's state never carries into
  // the next engine.
  void SetUp() override {
    BotFixture::SetUp();
    // Every test in this file runs with Kibitz at Nothing, set before any engine is started.
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Kibitz = TKibitz::Nothing; });
    Bot.EngineHost().SetStreamFactory(
        [this](const std::string &, std::string &) -> std::unique_ptr<TEngineStream> {
          // Counted before the refusal check, so refused attempts count too: one crash followed by
          // one restart leaves Starts at 2.
          ++Starts;
          if (RefuseStarts)
            return nullptr;
          auto reply = Script->Reply;
          Script = std::make_shared<TScript>();
          Script->Reply = reply;
          // Zeroed together with the swap of Script, so whatever EngineSeen counts starts over for
          // the new engine.
          EngineSeen = 0;
          return std::make_unique<TScriptStream>(Script);
        });
  }

  // Marks the running script dead and pumps once, so the bot's reaction (restart, status, new
  // search) has already happened when the caller's next check runs.
  void Crash() {
    Script->Alive = false;
    Pump();
  }

  // The position and search the newest engine was given, without its set-up.
  std::vector<std::string> SearchLines() {
    // rfind at position 0 is a prefix test. Only lines beginning with "position " or "go " are
    // kept, so handshake, setoption and ucinewgame lines are left out.
    std::vector<std::string> lines;
    for (const std::string &line : EngineLines())
      if (line.rfind("position ", 0) == 0 || line.rfind("go ", 0) == 0)
        lines.push_back(line);
    return lines;
  }

  // The opponent resigns the served game, and the bot starts afresh.
  void EndGame() {
    // Read before Served is reset below, so the next game gets the following number: game 7 is
    // followed by game 8.
    const int gameNo = Served.GameNo;
    ServerSays("{Game " + std::to_string(gameNo) +
               " (OstrelBot vs. Opponent) Opponent resigns} 1-0");
    // The result must have ended the game first. The bot is then deactivated and its engine
    // stopped, so the next Activate in a looped test starts a fresh engine, and leftover server
    // commands are discarded.
    ASSERT_FALSE(Game().IsPlaying());
    Bot.Deactivate();
    Bot.EngineHost().Stop();
    DrainCommands();
    Served = TServerGame();
    Served.GameNo = gameNo + 1;
  }

  // The bot plays 1. e4, the opponent answers e5.
  void OpenWithE4E5() {
    // Board() with no moves shows the start with the bot to move. The engine's e2e4 is then echoed
    // by the server as e4, before the opponent's e5.
    Board();
    EngineSays("bestmove e2e4");
    Board("e4");
    Board("e5");
  }

  int Starts = 0;
  bool RefuseStarts = false;
};

// After each crash the new engine is given the game's own position and its
// move reaches the server.
TEST_F(BotRecovery, ACrashWhileSearchingRestartsAndSearchesTheGamesPosition) {
  ASSERT_TRUE(Activate());
  OpenWithE4E5();
  DrainCommands();
  // Three seconds are spent on the bot's own clock, so the new engine's go line shows wtime 57000
  // = 60000 - 3000, while btime stays 60000.
  Clock.Advance(3000);
  Crash();
  EXPECT_THAT(Statuses, Contains(Pair("The engine stopped: started again (1 of 3)", true)));
  EXPECT_TRUE(ConsoleHas("-- The engine stopped: started again (1 of 3)"));
  // One start for the first engine and one for the restart.
  EXPECT_EQ(Starts, 2);
  EXPECT_THAT(SearchLines(), ElementsAre("position startpos moves e2e4 e7e5",
                                         "go wtime 57000 btime 60000 winc 0 binc 0"));
  EngineSays("bestmove g1f3");
  EXPECT_THAT(DrainCommands(), ElementsAre("g1f3"));
}

TEST_F(BotRecovery, ACrashWhilePonderingOrBetweenMovesSearchesOnceItIsTheAccountsMove) {
  // Runs the same crash with pondering on and off; EndGame resets the bot between rounds.
  for (const bool ponder : {true, false}) {
    SCOPED_TRACE(ponder ? "pondering" : "between moves");
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Ponder = ponder; });
    // The handshake announces a Ponder option; Pondering() below then follows the setting.
    UciAnswer = "option name Ponder type check default false\nuciok\n";
    ASSERT_TRUE(Activate());
    Board();
    EngineSays("bestmove e2e4 ponder e7e5");
    Board("e4");
    EXPECT_EQ(Bot.SearchDriver().Pondering(), ponder);
    // The crash comes while the opponent is to move: during the ponder search in one round, with
    // the engine idle in the other.
    Crash();
    EXPECT_THAT(SearchLines(), IsEmpty()) << "the opponent is to move";
    Board("c5"); // not the expected reply
    // The clocks stay at 60000 each because the test clock never advanced in this round.
    EXPECT_THAT(SearchLines(), ElementsAre("position startpos moves e2e4 c7c5",
                                           "go wtime 60000 btime 60000 winc 0 binc 0"));
    EngineSays("bestmove g1f3");
    EXPECT_THAT(DrainCommands(), Contains("g1f3"));
    EndGame();
  }
}

TEST_F(BotRecovery, ASpentBudgetResignsAbortsOrWaitsByTheSetting) {
  // Each case sets the failure policy and whether moves were played. GiveUp resigns a game with
  // moves and aborts one without; Wait sends nothing. Game numbers 7, 8 and 9 come from EndGame
  // raising the number each round.
  struct TCase {
    TEngineFailure WhenFails;
    bool Opened; // 1. e4 e5 played before the crashes
    const char *Command;
    const char *Note;
  } cases[] = {
      {TEngineFailure::GiveUp, true, "resign", "No engine: game 7 resigned"},
      {TEngineFailure::GiveUp, false, "abort", "No engine: game 8 aborted"},
      {TEngineFailure::Wait, true, nullptr, "No engine: waiting in game 9"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Note);
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.WhenEngineFails = c.WhenFails; });
    ASSERT_TRUE(Activate());
    if (c.Opened)
      OpenWithE4E5();
    else
      Board();
    DrainCommands();
    // Three crashes each use one restart of the budget, reported as 1 of 3, 2 of 3 and 3 of 3.
    for (int restart = 1; restart <= 3; ++restart) {
      Crash();
      EXPECT_THAT(Statuses, Contains(Pair("The engine stopped: started again (" +
                                              std::to_string(restart) + " of 3)",
                                          true)));
    }
    // The fourth crash within the window finds the budget spent: no engine is left and the
    // policy's command is sent.
    Crash();
    EXPECT_THAT(Statuses,
                Contains(Pair("The engine stopped: 3 restarts in 10 minutes, no more", true)));
    EXPECT_TRUE(ConsoleHas(std::string("-- ") + c.Note));
    EXPECT_EQ(Bot.EngineHost().Engine(), nullptr);
    const std::vector<std::string> sent = DrainCommands();
    if (c.Command)
      EXPECT_THAT(sent, ElementsAre(c.Command));
    else
      EXPECT_THAT(sent, IsEmpty());
    // A budget spent long ago is whole again.
    Clock.Advance(TEngineSupervisor::RestartWindowMs);
    // Cleared so the next case's Contains checks see only its own restarts.
    Statuses.clear();
    EndGame();
  }
}

TEST_F(BotRecovery, WithoutAnEngineChallengesAreDeclinedAndEachTriesTheEngineAgain) {
  ASSERT_TRUE(Activate());
  // Set before the crash, so the restart after it fails and the bot stays active with no engine.
  RefuseStarts = true;
  Crash();
  EXPECT_EQ(Bot.EngineHost().Engine(), nullptr);
  EXPECT_TRUE(Bot.Active());
  const std::string challenge = "Challenge: Bob (1500) OstrelBot (1600) unrated blitz 5 0.";
  ServerSays(challenge);
  EXPECT_THAT(DrainCommands(), ElementsAre("decline Bob"));
  EXPECT_THAT(Statuses, Contains(Pair("No engine runs: challenge of Bob declined", true)));
  // Starts is recorded so the accepted challenge below can be shown to cost exactly one new start.
  const int tried = Starts;
  RefuseStarts = false;
  ServerSays(challenge);
  EXPECT_THAT(DrainCommands(), ElementsAre("accept Bob"));
  EXPECT_EQ(Starts, tried + 1);
  EXPECT_NE(Bot.EngineHost().Engine(), nullptr);
}

TEST_F(BotRecovery, AnEngineThatFailsItsHandshakeEndsThePathAtOnce) {
  ASSERT_TRUE(Activate());
  OpenWithE4E5();
  DrainCommands();
  // The next engine will not answer its handshake, so the restart itself fails.
  AnswerUci = false;
  Crash();
  EXPECT_EQ(Starts, 2) << "one attempt, no loop";
  EXPECT_THAT(Statuses, Contains(Pair("The engine stopped and did not start again", true)));
  // With 1. e4 e5 on the board, the failed restart ends the game with a resign.
  EXPECT_THAT(DrainCommands(), ElementsAre("resign"));
}

// A silent search in a one-minute game: "stop" after 1.5 s, then after
// 500 ms a new engine. The line the engine reported gives the move when it
// has one.
TEST_F(BotRecovery, AHangPlaysThePrincipalVariationOrSearchesAgain) {
  // Both rounds let the search stay silent for 1.5 s, the hang limit of a one-minute game, then
  // wait StopGraceMs after "stop" before the engine is killed.
  for (const bool withLine : {true, false}) {
    SCOPED_TRACE(withLine ? "with a line" : "without a line");
    ASSERT_TRUE(Activate());
    Board();
    if (withLine)
      EngineSays("info depth 8 score cp 30 pv d2d4 d7d5");
    // Consumes the set-up and search lines, so the next check sees only what the hang watch sends.
    EngineLines();
    // Holds the hung script, because the restart replaces Script with a new one; its Kills count
    // is checked after the grace period.
    const std::shared_ptr<TScript> hung = Script;
    Clock.Advance(1500);
    Pump();
    EXPECT_THAT(EngineLines(), ElementsAre("stop"));
    Clock.Advance(TEngineSupervisor::StopGraceMs);
    Pump();
    EXPECT_EQ(hung->Kills, 1);
    EXPECT_THAT(Statuses,
                Contains(Pair("The engine did not answer: started again (1 of 3)", true)));
    if (withLine) {
      // The reported line's first move, d2d4, is played, so the new engine is given no search.
      EXPECT_THAT(DrainCommands(), ElementsAre("d2d4"));
      EXPECT_THAT(SearchLines(), IsEmpty());
    } else {
      EXPECT_THAT(DrainCommands(), IsEmpty());
      // With no line the new engine searches: wtime 58000 = 60000 - 1500 of silence - 500 of
      // grace.
      EXPECT_THAT(SearchLines(),
                  ElementsAre("position startpos", "go wtime 58000 btime 60000 winc 0 binc 0"));
    }
    EndGame();
  }
}

// How long a quiet engine is waited for follows the time control: 2 % of the
// base time, at least 1.5 s and at most 5 s; without a running clock 5 s.
TEST_F(BotRecovery, TheHangLimitScalesWithTheTimeControl) {
  // Each row's limit is 2 % of minutes × 60000 ms, clamped to 1500..5000. The 1 0 row gives 1200
  // and so 1500. The 0 2 row gives 0 and so 1500. The 2 12 row gives 2400, with the increment not
  // counting. The 3 0 row gives 3600. The 15 0 row gives 18000 and so 5000. The stopped one-minute
  // row gives 5000.
  struct TRow {
    int minutes, increment;
    bool ticking;
    int64_t limitMs;
  } rows[] = {
      {1, 0, true, 1500}, {0, 2, true, 1500},  {2, 12, true, 2400},
      {3, 0, true, 3600}, {15, 0, true, 5000}, {1, 0, false, 5000},
  };
  for (const TRow &row : rows) {
    SCOPED_TRACE(std::to_string(row.minutes) + " " + std::to_string(row.increment) +
                 (row.ticking ? "" : ", clock not running"));
    ASSERT_TRUE(Activate());
    Served.InitialMinutes = row.minutes;
    Served.IncrementSeconds = row.increment;
    // Both clocks hold the base time but at least 10 s, so the 0 2 row does not start with an
    // empty clock.
    Served.WhiteMs = Served.BlackMs = std::max(row.minutes * 60'000, 10'000);
    Served.Ticking = row.ticking;
    Board();
    EngineLines();
    // One millisecond before the limit nothing is sent; the last millisecond brings "stop".
    Clock.Advance(row.limitMs - 1);
    Pump();
    EXPECT_THAT(EngineLines(), IsEmpty());
    Clock.Advance(1);
    Pump();
    EXPECT_THAT(EngineLines(), ElementsAre("stop"));
    EngineSays("bestmove e2e4");
    EndGame();
  }
}

TEST_F(BotRecovery, ASearchThatTalksOnIsStoppedBeforeItsClockReachesTheFloor) {
  Served.WhiteMs = 5000; // a one-minute game: the floor is 1.8 s
  ASSERT_TRUE(Activate());
  Board();
  EngineLines();
  // Each info line comes 1 s after the last, within the 1.5 s hang limit, so only the clock floor
  // can stop this search.
  for (int i = 0; i < 3; ++i) {
    Clock.Advance(1000);
    EngineSays("info depth " + std::to_string(10 + i) + " score cp 5 pv e2e4");
    EXPECT_THAT(EngineLines(), IsEmpty());
  }
  // After 3000 ms the clock reads 5000 - 3000 = 2000. Another 200 ms reaches the 1800 floor, and
  // Pump lets the bot act without an engine line arriving.
  Clock.Advance(200);
  Pump();
  EXPECT_THAT(EngineLines(), ElementsAre("stop"));
  EngineSays("bestmove e2e4");
  EXPECT_THAT(DrainCommands(), ElementsAre("e2e4"));
  EXPECT_GE(Game().ClockMs(TSide::White), 1800);
  // A search that keeps talking is stopped, not replaced by a new engine.
  EXPECT_EQ(Starts, 1);
}

TEST_F(BotRecovery, TheWatchdogSearchesAgainWhenTheMovesEchoNeverCame) {
  ASSERT_TRUE(Activate());
  Board();
  EngineSays("bestmove e2e4");
  EXPECT_THAT(DrainCommands(), ElementsAre("e2e4"));
  EngineLines();
  // The move e2e4 went out but the server never echoes it; one millisecond short of WatchdogMs
  // nothing happens.
  Clock.Advance(TEngineSupervisor::WatchdogMs - 1);
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty());
  Clock.Advance(1);
  Pump();
  EXPECT_THAT(Outputs, Contains("-- nothing answered game 7 for 2 s: searching"));
  // The search starts over from the start position, with the bot's clock down by the 2 s waited:
  // 58000.
  EXPECT_THAT(EngineLines(),
              ElementsAre("position startpos", "go wtime 58000 btime 60000 winc 0 binc 0"));
}

TEST_F(BotRecovery, AnOrdinaryGameNeverWakesTheWatchdogOrTheHangWatch) {
  ASSERT_TRUE(Activate());
  Board();
  // Each entry holds the engine's move, the server's echo of it and the opponent's reply.
  for (const char *pair : {"e2e4 e4 e5", "g1f3 Nf3 Nc6", "f1b5 Bb5 a6"}) {
    const std::vector<std::string> words = SplitWords(pair, WordBlankOrTab);
    // Per round: 1.5 s to an info line, 1.5 s more to bestmove, the echo 0.3 s later and the reply
    // 1.9 s after that, so each wait for the server stays under the 2 s watchdog.
    Clock.Advance(1500);
    EngineSays("info depth 5 score cp 20 pv " + words[0]);
    Clock.Advance(1500);
    EngineSays("bestmove " + words[0]);
    Clock.Advance(300);
    Board(words[1]);
    Clock.Advance(1900);
    Board(words[2]);
  }
  EXPECT_THAT(Outputs, Not(Contains(::testing::HasSubstr("nothing answered"))));
  EXPECT_THAT(Outputs, Not(Contains(::testing::HasSubstr("the search is stopped"))));
  EXPECT_EQ(Starts, 1);
}

// Real engine programs on real time: the first start of the engine misbehaves
// at its first "go", every later start plays normally. Both share one budget.
class BotFailingProgram : public BotRecovery {
protected:
  // ManualTime is off for these tests, which run real processes against real time.
  BotFailingProgram() { ManualTime = false; }

  // Writes a shell script into a temp directory named by the process id. Its first run creates a
  // marker file and runs the fake engine in the given failing mode; every later run finds the
  // marker and runs the engine normally.
  void UseEngine(const std::string &mode) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ostrel_recovery_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string marker = (dir / (mode + ".started")).string();
    // Removing an old marker makes the first start after each call misbehave again.
    std::filesystem::remove(marker);
    const std::string script = (dir / (mode + ".sh")).string();
    std::ofstream(script) << "#!/bin/sh\nif [ -e '" << marker << "' ]; then exec '"
                          << OSTREL_FAKE_ENGINE << "' normal; fi\ntouch '" << marker << "'\nexec '"
                          << OSTREL_FAKE_ENGINE << "' " << mode << " 1\n";
    // owner_all includes execute, so the host can run the script directly.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Clearing the scripted factory makes the host start the program at EnginePath.
    Bot.EngineHost().SetStreamFactory(nullptr);
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.EnginePath = script; });
  }
};

TEST_F(BotFailingProgram, AnEngineThatExitsOrFallsSilentIsReplacedAndTheGameGoesOn) {
  // The budget is shared across both rounds on real time. The exit-at-go round uses restart 1, so
  // the silent engine's replacement is reported as 2 of 3.
  for (const std::string mode : {"exit-at-go", "silent-at-go"}) {
    SCOPED_TRACE(mode);
    UseEngine(mode);
    Served.WhiteMs = 3000; // the floor stops a silent search after 1.2 s
    ASSERT_TRUE(Activate());
    Board();
    std::optional<fakefics::TReceivedLine> sent;
    // Pumps for up to 10000 ms until the fake server has received a line; that line must be the
    // replacement engine's e2e4.
    ASSERT_TRUE(PumpUntil(
        [&] {
          sent = Server.NextLine(0);
          return sent.has_value();
        },
        10000))
        << "no move reached the server";
    EXPECT_EQ(sent->Text, "e2e4");
    EXPECT_THAT(Statuses, Contains(Pair(mode == "exit-at-go"
                                            ? "The engine stopped: started again (1 of 3)"
                                            : "The engine did not answer: started again (2 of 3)",
                                        true)));
    EndGame();
  }
}

} // namespace
} // namespace bottest
