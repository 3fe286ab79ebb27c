// Thinking on the opponent's time, several games at once, set-up positions.

#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture leaves the bot pondering on 1... d5 after its move Nf3 was echoed with a lag of 150
// ms.
class BotPonder : public BotFixture {
protected:
  void SetUp() override {
    BotFixture::SetUp();
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Ponder = true; });
    ASSERT_TRUE(Activate());
    Board();
    EngineLines();
    EngineSays("info depth 9 score cp 20 pv g1f3 d7d5 d2d4");
    // A bestmove with a ponder move sends the move, then starts a ponder search on the position
    // after the expected reply.
    EngineSays("bestmove g1f3 ponder d7d5");
    EXPECT_THAT(DrainCommands(), ElementsAre("g1f3", "kibitz +0.20/9 0.0s PV: Nf3 d5 d4"));
    EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                           "go ponder wtime 60000 btime 60000 winc 0 binc 0"));
    EXPECT_THAT(Outputs, Contains("-- pondering on 1... d5"));
    EXPECT_EQ(Bot.StatusText(), "Engine8 pondering");
    Board("Nf3", 150);
    // The echo of the own move keeps pondering going; its 150 shows as the lag.
    EXPECT_THAT(EngineLines(), IsEmpty()); // the own move's echo: pondering goes on
    EXPECT_EQ(Bot.StatusText(), "Engine8 pondering  lag 150 ms");
  }
};

TEST_F(BotPonder, TheExpectedReplyTurnsThePonderSearchIntoTheSearch) {
  EngineSays("info depth 12 score cp -10 pv d2d4 g8f6");
  // The pondered reply is shown in parentheses ahead of the line.
  EXPECT_EQ(Outputs.back(), "T: 0.0s  D: 12  S: -0.10  nps: -  (d5) d4 Nf6");
  EXPECT_EQ(Bot.StatusText(), "Engine8 pondering d12 -0.10  lag 150 ms");
  Board("d5", 2000);
  // Only "ponderhit" is sent: the position is already the one being searched.
  EXPECT_THAT(EngineLines(), ElementsAre("ponderhit"));
  EXPECT_EQ(Outputs.back(), "-- ponderhit");
  EXPECT_EQ(Bot.StatusText(), "Engine8 thinking d12 -0.10  lag 150 ms");
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty());
  Clock.Advance(500);
  EngineSays("bestmove d2d4 ponder g8f6");
  EXPECT_THAT(DrainCommands(), ElementsAre("d2d4", "kibitz -0.10/12 0.5s PV: d4 Nf6"));
  EXPECT_EQ(Game().MoveNotes[2], "-0.10/12 0.50s");
  // wtime is 500 below the 54000 the other tests send after a reply, the 500 ms advanced before
  // bestmove.
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5 d2d4 g8f6",
                                         "go ponder wtime 53500 btime 60000 winc 0 binc 0"));
}

TEST_F(BotPonder, AnotherReplyStopsThePonderSearchAndSearchesTheNewPosition) {
  // Nc6 is not the pondered reply, so the ponder search is stopped.
  Board("Nc6", 2000);
  EXPECT_THAT(EngineLines(), ElementsAre("stop"));
  EngineSays("bestmove d2d4 ponder g8f6"); // the stop's answer
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Pump();
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 b8c6",
                                         "go wtime 54000 btime 60000 winc 0 binc 0"));
}

// A bestmove during pondering with no stop pending sends no move, and the reply d5 then starts a
// normal search rather than a ponderhit.
TEST_F(BotPonder, APonderAnswerWithoutAStopPlaysNothing) {
  EngineSays("bestmove d2d4");
  EXPECT_THAT(DrainCommands(), IsEmpty());
  EXPECT_EQ(Bot.StatusText(), "Engine8 waiting  lag 150 ms");
  Board("d5", 2000);
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves g1f3 d7d5",
                                         "go wtime 54000 btime 60000 winc 0 binc 0"));
}

using BotGames = BotFixture;

// Both games exist before Activate; two polls still start one search, because one engine searches
// one game at a time.
TEST_F(BotGames, StartsOneSearchPerPollInListOrder) {
  ASSERT_TRUE(Activate());
  Bot.Deactivate();
  Board(); // game 7
  Served.GameNo = 8;
  Board();
  ASSERT_TRUE(Bot.Activate());
  EngineLines();
  Pump();
  Pump();
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position startpos",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
  EngineSays("bestmove e2e4");
  EXPECT_THAT(DrainCommands(), ElementsAre("e2e4"));
  // Game 7's answer is played, and game 8's search starts at once.
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position startpos",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
  EXPECT_EQ(Bot.SearchDriver().ThinkingIn(), Session.FindGame(8));
  // Neither game is searched again while its move is on the way.
  EngineSays("bestmove d2d4");
  EXPECT_THAT(DrainCommands(), ElementsAre("d2d4"));
  Pump();
  EXPECT_THAT(EngineLines(), IsEmpty());
  EXPECT_EQ(Bot.StatusText(), "Engine8 waiting");
}

TEST_F(BotGames, SendsASetUpGameAsItsStartPositionAndTheMovesSince) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
  // The set-up position lacks White's e-pawn; the user plays Black.
  NewGame(Served.Record, start);
  Served.UserSide = TSide::Black;
  ASSERT_TRUE(Activate());
  Board();
  Board("d4");
  // The engine gets the FEN followed by the moves since.
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position fen " + start + " moves d2d4",
                                         "go wtime 60000 btime 60000 winc 0 binc 0"));
}

} // namespace
} // namespace bottest
