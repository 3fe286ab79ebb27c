/*
 * Loads a stored game row together with its PGN text into a recorded-game view. It checks the
 * captions, title, player names, result and move notes taken from the tags and the row. Stepping
 * to a ply sets both clocks from the clock comments, starting from the time control's base.
 * Writing the game back must reproduce the stored text byte for byte, including the CR LF line
 * ends. Empty text or an illegal move is refused with an error message.
 */
#include "chess/fen.h"
#include "ics/session.h"
#include "program/gamepgn.h"
#include "program/recordedgame.h"
#include "store/storedgames.h"

#include <gtest/gtest.h>

namespace {

// PGN as the program stores it: our tags, a clock after every move.
const std::string Stored = "[Event \"FICS rated blitz game\"]\r\n"
                           "[Site \"freechess.org\"]\r\n"
                           "[Date \"2026.12.07\"]\r\n"
                           "[Round \"-\"]\r\n"
                           "[White \"OstrelBot\"]\r\n"
                           "[Black \"Anna\"]\r\n"
                           "[Result \"1-0\"]\r\n"
                           "[TimeControl \"180+2\"]\r\n"
                           "[WhiteElo \"1812\"]\r\n"
                           "\r\n"
                           "1. e4 {[%clk 0:02:59] +0.31/12 1.20s} e5 {[%clk 0:02:58]}\r\n"
                           "2. Nf3 {[%clk 0:02:57]} 1-0\r\n"
                           "\r\n";

// The result text shown comes from the row's Reason, while the clocks and move notes come from the
// PGN.
TStoredGame Row() {
  TStoredGame row;
  row.White = "OstrelBot";
  row.Black = "Anna";
  row.Type = "blitz";
  row.Rated = true;
  row.Result = "1-0";
  row.Reason = "Anna resigns";
  return row;
}

TEST(RecordedGame, ShowsTheStoredGameAndSavesItAsItWasStored) {
  TIcsSession session;
  TRecordedGame game(session);
  std::string error;
  ASSERT_TRUE(game.Load(Row(), Stored, error)) << error;
  // e4, e5 and Nf3 make three plies.
  EXPECT_EQ(game.Game.PlyCount, 3);
  EXPECT_EQ(game.TabCaption(), "stored OstrelBot-Anna 1-0");
  EXPECT_EQ(game.Title(), "stored game \xC2\xB7 rated blitz 180+2 \xC2\xB7 2026.12.07");
  EXPECT_EQ(game.PlayerName(TSide::White), "OstrelBot (1812)");
  EXPECT_TRUE(game.IsOver());
  EXPECT_EQ(game.ResultText(), "Anna resigns");
  // The note is the move comment with its clock tag removed.
  EXPECT_EQ(game.MoveNote(0), "+0.31/12 1.20s") << "the clock is shown on the clocks instead";
  EXPECT_FALSE(game.CanUserMove());
  EXPECT_FALSE(game.IsPlaying());

  // The clocks stand where the shown move left them.
  const struct {
    int Plies;
    int64_t White, Black;
  } steps[] = {{0, 180000, 180000}, {1, 179000, 180000}, {2, 179000, 178000}, {3, 177000, 178000}};
  for (const auto &step : steps) {
    game.StepTo(step.Plies);
    EXPECT_EQ(game.ClockMs(TSide::White), step.White) << step.Plies;
    EXPECT_EQ(game.ClockMs(TSide::Black), step.Black) << step.Plies;
  }
  // The round trip keeps the stored tags, comments and CR LF line ends unchanged.
  EXPECT_EQ(GamePgnText(game), Stored);
}

TEST(RecordedGame, TextThatIsNoGameIsRefusedWithTheReason) {
  const struct {
    const char *Text;
    const char *Error;
  } cases[] = {
      {"", "the stored text holds no game"},
      {"1. e4 e5 2. Ke3 *", "game 1, move 2. Ke3: not a legal move"},
  };
  for (const auto &c : cases) {
    TIcsSession session;
    TRecordedGame game(session);
    std::string error;
    // The error gives the game number, the move number and the move that failed.
    EXPECT_FALSE(game.Load(Row(), c.Text, error));
    EXPECT_EQ(error, c.Error);
  }
}

} // namespace
