// The engine player's searches with a scripted engine: what the engine is
// told, what reaches the server, and how stale or bad answers are handled.

#include "bot_fixture.h"
#include "botsettings.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using BotPlay = BotFixture;

TEST_F(BotPlay, SearchesTheUsersMoveAndPlaysTheAnswerWithItsReport) {
  ASSERT_TRUE(Activate());
  Board();
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position startpos",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
  EXPECT_EQ(Bot.StatusText(), "Engine8 thinking");
  Clock.Advance(4060);
  EngineSays("info depth 17 seldepth 20 multipv 1 score cp 31 nodes 1234567 nps 803000 time 4000 "
             "pv g1f3 d7d5 g2g3 b8c6");
  EXPECT_EQ(Bot.StatusText(), "Engine8 thinking d17 +0.31");
  EngineSays("bestmove g1f3 ponder d7d5");
  EXPECT_THAT(DrainCommands(),
              ElementsAre("g1f3", "kibitz +0.31/17 4.1s 1.2M nodes 803k nps PV: Nf3 d5 g3 Nc6"));
  EXPECT_EQ(Game().MoveNotes[0], "+0.31/17 4.06s");
  EXPECT_EQ(Bot.StatusText(), "Engine8 waiting");
  EXPECT_THAT(Outputs, ElementsAre("-- 1.", "T: 4.0s  D: 17  S: +0.31  nps: 803k  Nf3 d5 g3 Nc6"));

  // The server's echo took 140 ms more than the search: 40 lags come off
  // the engine's own clock. The same game gets no second "ucinewgame".
  Board("Nf3", 4200);
  EXPECT_THAT(EngineLines(), IsEmpty());
  Board("d5");
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                         "go wtime 54400 btime 60000 winc 0 binc 0"));
}

TEST_F(BotPlay, SendsTheMoveBeforeShowingTheAnalysisReadWithIt) {
  ASSERT_TRUE(Activate());
  Board();
  Outputs.clear();
  // What the server holds each time a line is shown.
  std::vector<std::string> atServer;
  OutputSeen = [&](const std::string &) {
    if (auto line = Server.NextLine(2000))
      atServer.push_back(line->Text);
  };
  EngineSays("info depth 9 score cp 20 nps 5000 time 300 pv e2e4 e7e5\nbestmove e2e4");
  EXPECT_THAT(atServer, ElementsAre("e2e4"));
  EXPECT_THAT(Outputs, ElementsAre("T: 0.3s  D: 9  S: +0.20  nps: 5000  e4 e5"));
  EXPECT_EQ(Game().MoveNotes[0], "+0.20/9 0.00s");
}

TEST_F(BotPlay, AMoveInFlightSurvivesTheEarlierMovesOfAResumedGame) {
  // The account resumes its game as White at move 3 and its engine answers
  // at once, while "moves 7" is still unanswered: the move waits for the
  // server's prompt, which comes after the list.
  for (const char *san : {"e4", "e5", "Nf3", "Nc6"}) {
    TMove move;
    ASSERT_TRUE(ParseMove(Served.Record.Pos, san, move));
    PlayMove(Served.Record, move);
  }
  const TGame before = Served.Record;
  Server.Reply("moves 7", "");
  ASSERT_TRUE(Activate());
  Board();
  EngineLines();
  EngineSays("bestmove f1b5");
  EXPECT_EQ(Game().Game.PlyCount, 0);

  sparring::TBoardPlayers players;
  players.GameNo = Served.GameNo;
  players.White = UserHandle;
  players.Black = Served.Opponent;
  std::string answer;
  for (const std::string &line : sparring::MoveListLines(before, players, {}))
    answer += line + "\n\r";
  ASSERT_TRUE(Server.SendRaw(answer + "fics% "));
  std::vector<std::string> sent;
  ASSERT_TRUE(PumpUntil([&] {
    if (auto line = Server.NextLine(2))
      sent.push_back(line->Text);
    return std::find(sent.begin(), sent.end(), "f1b5") != sent.end();
  }));
  EXPECT_EQ(Game().Game.PlyCount, 4);
  EXPECT_EQ(Game().Game.StartFen, StandardFen);
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty()) << "the move sent is still awaited: no second search";

  Board("Bb5");
  Board("a6");
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
}

// The bot's move has reached the server and the opponent answered d5: the
// engine is searching 2. ? in the user's game.
class BotMidGame : public BotFixture {
protected:
  void SetUp() override {
    BotFixture::SetUp();
    ASSERT_TRUE(Activate());
    Board();
    EngineSays("bestmove g1f3");
    Board("Nf3", 100);
    Board("d5");
    EngineLines();
    DrainCommands();
    Statuses.clear();
  }
};

TEST_F(BotMidGame, IgnoresTheAnswerToAStopAndSearchesTheNewPosition) {
  // A take-back to the start: the search is stale.
  Served = TServerGame();
  Board();
  EXPECT_THAT(EngineLines(), ElementsAre("stop"));
  EXPECT_EQ(Bot.SearchDriver().StopsPending(), 1);
  EngineSays("bestmove c2c4"); // legal in the new position too, yet the stop's answer
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Pump();
  EXPECT_THAT(EngineLines(),
              ElementsAre("position startpos", "go wtime 56000 btime 60000 winc 0 binc 0"));
  EngineSays("bestmove d2d4");
  EXPECT_THAT(DrainCommands(), ElementsAre("d2d4"));
}

TEST_F(BotMidGame, GivesUpWaitingForAStopAfterThreeSeconds) {
  Served = TServerGame();
  Board();
  EngineLines();
  Clock.Advance(3000);
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty());
  Clock.Advance(1);
  Pump();
  ASSERT_EQ(Statuses.size(), 1u);
  EXPECT_EQ(Statuses[0],
            std::make_pair(std::string("The engine did not answer \"stop\": going on"), true));
  // The user's clock ran for those 3001 ms.
  EXPECT_THAT(EngineLines(),
              ElementsAre("position startpos", "go wtime 52999 btime 60000 winc 0 binc 0"));
}

TEST_F(BotMidGame, ReportsAnAnswerItCannotPlayAndSearchesAgain) {
  struct Case {
    std::string answer, status;
  } cases[] = {
      {"bestmove e2e5", "Engine move not played: e2e5"},
      {"bestmove (none)", "Engine move not played: (none)"},
      {"bestmove g1f3 ponder d7d5", "Engine move not played: g1f3"}, // the knight has moved
      {"bestmove", ""},
  };
  for (const Case &c : cases) {
    Statuses.clear();
    EngineSays(c.answer);
    EXPECT_THAT(DrainCommands(), IsEmpty()) << c.answer;
    if (c.status.empty()) {
      EXPECT_THAT(Statuses, IsEmpty());
    } else {
      EXPECT_THAT(Statuses, ElementsAre(std::make_pair(c.status, true))) << c.answer;
    }
    // The same poll starts the search again.
    EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                           "go wtime 56000 btime 60000 winc 0 binc 0"))
        << c.answer;
  }
}

TEST_F(BotMidGame, SearchesAgainWhenTheServerRefusesTheMove) {
  EngineSays("bestmove c2c4");
  EXPECT_THAT(DrainCommands(), ElementsAre("c2c4")); // no score: no report
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty()); // the move is on its way
  ASSERT_TRUE(Server.SendLine("Illegal move (c2c4)."));
  ASSERT_TRUE(PumpUntil([&] { return !Statuses.empty(); }));
  EXPECT_THAT(Statuses,
              ElementsAre(std::make_pair(
                  std::string("The server refused the move: Illegal move (c2c4)."), true)));
  Pump();
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                         "go wtime 56000 btime 60000 winc 0 binc 0"));
}

TEST_F(BotMidGame, TheEngineDyingWhileTheBotIsOffIsOnlyReported) {
  Bot.Deactivate();
  Script->Alive = false;
  Pump();
  EXPECT_THAT(Statuses, ElementsAre(std::make_pair(std::string("The engine stopped"), true)));
  EXPECT_FALSE(Bot.Active());
  EXPECT_EQ(Bot.EngineHost().Engine(), nullptr);
  EXPECT_FALSE(Session.EnginePlays);
  EXPECT_EQ(Bot.StatusText(), "");
  Pump();
  EXPECT_EQ(Statuses.size(), 1u);
  EXPECT_THAT(DrainCommands(), IsEmpty());
}

TEST_F(BotMidGame, ClaimsTheOpponentsFlagOncePerPly) {
  EngineSays("bestmove c2c4");
  Served.BlackMs = 1000;
  Board("c4", 100);
  DrainCommands();
  Clock.Advance(1250); // -250 ms
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Clock.Advance(100); // -350 ms
  Pump();
  EXPECT_THAT(DrainCommands(), ElementsAre("flag"));
  Clock.Advance(10);
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
}

TEST_F(BotMidGame, SendsDateAfterTwentyMinutesOfSilence) {
  // The opponent to move on a stopped clock: nothing else is due.
  EngineSays("bestmove c2c4");
  Served.Ticking = false;
  Board("c4");
  DrainCommands();
  Clock.Advance(TClockWatch::KeepAliveMs);
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty()); // the marker was the last command sent
  Clock.Advance(TClockWatch::KeepAliveMs + 1);
  Pump();
  Pump();
  EXPECT_THAT(DrainCommands(), ElementsAre("date"));
}

TEST_F(BotMidGame, SendsTheAfterGameCommandForItsOwnGamesWhileActive) {
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.AfterGame = "seek 1 0"; });
  ASSERT_TRUE(Server.SendLine("{Game 7 (OstrelBot vs. Opponent) Opponent resigns} 1-0"));
  ASSERT_TRUE(PumpUntil([&] { return Game().Ended; }));
  EXPECT_THAT(EngineLines(), ElementsAre("stop"));
  EXPECT_THAT(DrainCommands(), ElementsAre("seek 1 0"));
  const auto &console = Session.Console().Lines;
  EXPECT_TRUE(std::any_of(console.begin(), console.end(),
                          [](const TChatLine &line) { return line.Text == "> seek 1 0"; }));

  // A game the user only watched, and one that ends while the bot is off.
  struct Case {
    int relation;
    bool active;
  } cases[] = {{0, true}, {-1, false}};
  for (const Case &c : cases) {
    ++Served.GameNo;
    Served.Record = TServerGame().Record;
    Board();
    Game().Relation = c.relation;
    if (!c.active)
      Bot.Deactivate();
    ASSERT_TRUE(Server.SendLine("{Game " + std::to_string(Served.GameNo) +
                                " (OstrelBot vs. Opponent) Opponent resigns} 1-0"));
    ASSERT_TRUE(PumpUntil([&] { return Game().Ended; }));
    EXPECT_THAT(DrainCommands(), ::testing::Not(::testing::Contains("seek 1 0"))) << c.relation;
  }
}

TEST_F(BotMidGame, StopsTheSearchOfAGameTakenFromTheListUnseen) {
  Game().Ended = true; // without the end notification
  Session.CloseGame(&Game());
  Pump();
  EXPECT_THAT(EngineLines(), ElementsAre("stop"));
  EngineSays("bestmove c2c4");
  EXPECT_THAT(DrainCommands(), IsEmpty());
  EXPECT_THAT(Statuses, IsEmpty());
  EXPECT_EQ(Bot.StatusText(), "Engine8 waiting  lag 100 ms");
}

TEST_F(BotPlay, ClocksInSecondsReachTheEngineInMillisecondsAndMeasureNoLag) {
  Session.MsClocks = false; // the server never answered "ms set."
  Served.WhiteMs = Served.BlackMs = 60;
  ASSERT_TRUE(Activate());
  Board();
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position startpos",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
  Clock.Advance(1000);
  EngineSays("bestmove g1f3");
  EXPECT_THAT(DrainCommands(), ::testing::Contains("g1f3"));
  // A move time of whole seconds cannot tell a lag of milliseconds.
  Served.WhiteMs = 58;
  Board("Nf3", 2000);
  Board("d5");
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                         "go wtime 58000 btime 60000 winc 0 binc 0"));
  EXPECT_EQ(Bot.SearchDriver().Lag(), -1) << "no sample taken";
  EXPECT_EQ(Game().ClockMs(TSide::White), 58000);
}

TEST_F(BotMidGame, TakesTheLagOffTheEnginesOwnIncrementOnly) {
  Served.IncrementSeconds = 2;
  Served.WhiteMs = 6000;
  Board(); // the same position with other clocks
  ASSERT_TRUE(PumpUntil([&] { return Game().Increment == 2; }));
  EngineSays("bestmove e2e5");
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                         "go wtime 3000 btime 60000 winc 1900 binc 2000"));
}

} // namespace
} // namespace bottest
