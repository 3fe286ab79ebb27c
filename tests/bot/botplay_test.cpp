// The engine player's searches with a scripted engine: what the engine is
// told, what reaches the server, and how stale or bad answers are handled.

#include "bot_fixture.h"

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

} // namespace
} // namespace bottest
