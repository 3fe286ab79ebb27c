/*
 * Tests sparring::BoardLineOf, which writes the board line for a game after a move, with players
 * and clock times. Each line's ToLine text is read back through ParseStyle12, and the record is
 * compared field by field with the game. The first test plays one move per case; the second writes
 * the opening line with no move.
 */
#include "chess/fen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "ics/style12.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The line written for a move reads back, through the client's own parser,
// as the position the record holds, with the move in both of its forms.
TEST(BoardLine, ReadsBackAsTheRecordsPosition) {
  struct Case {
    std::string fen;
    std::string san;
    std::string verbose;
    // The file of a two-square pawn push, counting a as 0 (e2-e4 gives 4), and -1 for every other
    // move.
    int doublePawn;
  } cases[] = {
      {StandardFen, "e4", "P/e2-e4", 4},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", "O-O", "o-o", -1},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 20", "O-O-O", "o-o-o", -1},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 20", "Rxa8+", "R/a1-a8", -1},
      {"8/4P1k1/8/8/8/8/8/4K3 w - - 3 60", "e8=Q", "Q/e7-e8", -1},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 30", "exd6", "P/e5-d6", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fen + " " + c.san);
    TGame game;
    NewGame(game, c.fen);
    TMove move;
    ASSERT_TRUE(ParseMove(game.Pos, c.san, move));
    PlayMove(game, move);
    sparring::TBoardPlayers players;
    players.GameNo = 42;
    players.White = "Anna";
    players.Black = "Bob";
    players.ViewerSide = TSide::Black;
    TStyle12 record;
    ASSERT_TRUE(ParseStyle12(
        sparring::BoardLineOf(game, &move, players, 61'000, 59'500, 1'250).ToLine(), record));
    TPosition read;
    // The record is turned into FEN and parsed again, so both sides of the comparison pass through
    // PositionToFen.
    ASSERT_TRUE(ParseFen(Style12ToFen(record), read));
    EXPECT_EQ(PositionToFen(read), PositionToFen(game.Pos));
    EXPECT_EQ(record.PrettyMove, game.Sans[size_t(game.PlyCount - 1)]);
    EXPECT_EQ(record.VerboseMove, c.verbose);
    EXPECT_EQ(record.DoublePawn, c.doublePawn);
    EXPECT_EQ(record.TimeTaken, "0:01.250");
    // With the viewer on Black, the relation is 1 when Black is to move and -1 otherwise; Flip is
    // set for the same viewer.
    EXPECT_EQ(record.Relation, game.Pos.SideToMove == TSide::Black ? 1 : -1);
    EXPECT_TRUE(record.Flip);
    EXPECT_TRUE(record.ClockTicking);
    EXPECT_EQ(record.GameNo, 42);
    EXPECT_EQ(record.WhiteTime, 61'000);
    EXPECT_EQ(record.BlackTime, 59'500);
  }
}

TEST(BoardLine, FirstLineNamesNoMoveAndStopsTheClock) {
  TGame game;
  NewGame(game, StandardFen);
  TStyle12 record;
  ASSERT_TRUE(
      ParseStyle12(sparring::BoardLineOf(game, nullptr, {}, 60'000, 60'000, 0).ToLine(), record));
  EXPECT_EQ(Style12ToFen(record), StandardFen);
  EXPECT_EQ(record.PrettyMove, "none");
  EXPECT_FALSE(record.ClockTicking);
  EXPECT_EQ(record.Relation, 1);
}

} // namespace
