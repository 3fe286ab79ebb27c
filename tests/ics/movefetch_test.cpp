/*
 * Checks that when the session meets a game already under way, either observed or the user's own,
 * it sends "moves N" exactly once, keeps the answer out of the console and builds the record from
 * move one with the listed times. TObservedGame plays a fixed game ply by ply and produces both
 * the board line after each ply and the move list the server would send. The fake server is
 * scripted with those lines and TGuestSession polls the session until it settles. Each test runs
 * against both server wordings, and a last test checks how a list that disagrees with the latest
 * board is reconciled.
 */
#include "chess/fen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "demo/fakefics.h"
#include "guest_session.h"
#include "demo/ficsscenes.h"
#include "ics/session.h"
#include "session_feed.h"
#include "wait.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using fakefics::TBoardLine;

// A Giuoco piano to move 10: checks, castling, a knight told apart by its file.
const std::vector<std::string> Opening = {"e4",    "e5", "Nf3",  "Nc6",  "Bc4",  "Bc5", "c3",
                                          "Nf6",   "d4", "exd4", "cxd4", "Bb4+", "Bd2", "Bxd2+",
                                          "Nbxd2", "d5", "exd5", "Nxd5", "O-O",  "O-O"};

// Game 12 between Anna and Bob as its observers see it, ply by ply.
struct TObservedGame {
  // Boards[n] is the board after n plies, and Taken holds 1000 * n ms for ply n, so ply n took n
  // seconds.
  explicit TObservedGame(const std::vector<std::string> &sans, bool original) {
    Players.GameNo = 12;
    Players.White = "Anna";
    Players.Black = "Bob";
    Players.Minutes = 3;
    Players.SecondsClocks = original;
    NewGame(Record, StandardFen);
    // Boards[0] is the starting position, with no last move.
    Boards.push_back(Board(nullptr));
    for (const std::string &san : sans) {
      TMove move;
      EXPECT_TRUE(ParseMove(Record.Pos, san, move)) << san;
      PlayMove(Record, move);
      Taken.push_back(1000 * int64_t(Record.PlyCount));
      Boards.push_back(Board(&move));
    }
  }
  // Both clocks stay at 180000; the last move's time is Taken.back(), or 0 before any ply.
  // Relation 0 is style 12's code for an observed game.
  TBoardLine Board(const TMove *move) const {
    TBoardLine line = sparring::BoardLineOf(Record, move, Players, 180000, 180000,
                                            Taken.empty() ? 0 : Taken.back());
    line.Relation = 0;
    return line;
  }
  // The server's move list after the first plies.
  std::vector<std::string> ListAfter(int plies) const {
    TGame part;
    NewGame(part, StandardFen);
    for (int ply = 0; ply < plies; ++ply)
      PlayMove(part, Record.Moves[size_t(ply)]);
    return sparring::MoveListLines(part, Players, Taken);
  }

  sparring::TBoardPlayers Players;
  TGame Record;
  std::vector<TBoardLine> Boards; // index: plies played
  // Taken[i] is the milliseconds spent on ply i + 1.
  std::vector<int64_t> Taken;
};

// Round-trips a board line through the style 12 parser and FEN into a position key, so it can be
// compared with the position the session holds.
std::string KeyOf(const TBoardLine &board) {
  TStyle12 record;
  TPosition pos;
  EXPECT_TRUE(ParseStyle12(board.ToLine(), record));
  EXPECT_TRUE(ParseFen(Style12ToFen(record), pos));
  return PositionKey(pos);
}

// Ends each line with "\n\r", as the server writes its lines.
std::string Joined(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines)
    text += line + "\n\r";
  return text;
}


// The parameter is true for the original code's wording, with clocks in seconds.
class MoveFetch : public ::testing::TestWithParam<bool> {};

TEST_P(MoveFetch, GameObservedAtMoveTenIsRecordedFromMoveOne) {
  const bool original = GetParam();
  const TObservedGame observed(Opening, original);
  TGuestSession watcher(original);
  // The server answers "observe 12" with the board after 18 plies, and answers "moves 12" with the
  // list for those same 18 plies.
  fakefics::ScriptObserve(watcher.Server, observed.Boards[18]);
  fakefics::ScriptMoveList(watcher.Server, 12, observed.ListAfter(18));
  watcher.Session.SendFromChat(&watcher.Session.Console(), "observe 12");
  ASSERT_TRUE(watcher.PollUntil([&] {
    const TIcsGame *game = watcher.Session.FindGame(12);
    return game && game->Game.PlyCount == 18;
  }));
  TIcsGame &game = *watcher.Session.FindGame(12);
  EXPECT_EQ(game.Game.StartFen, StandardFen);
  EXPECT_EQ(Sans(game), std::vector<std::string>(Opening.begin(), Opening.begin() + 18));
  EXPECT_EQ(PositionKey(game.Game.Pos), KeyOf(observed.Boards[18]));
  // Notes[1] is Black's first ply, which took 2 s: 3:00 - 0:02 = 2:58.
  EXPECT_EQ(game.PgnFields().Notes[1], "[%clk 0:02:58] 2.00s") << "the listed times are kept";
  EXPECT_EQ(watcher.Sent("moves 12"), 1);

  // A new board after the list must extend the record by one ply, not restart it.
  ASSERT_TRUE(fakefics::SendBlock(watcher.Server, {observed.Boards[19].ToLine()}));
  ASSERT_TRUE(watcher.PollUntil([&] { return game.Game.PlyCount == 19; }));
  EXPECT_EQ(game.Game.Sans[18], "O-O");
  for (const char *noise : {"moves 12", "Move  ", "vs. Bob", "Still in progress", "1.  e4"})
    EXPECT_FALSE(watcher.ConsoleHas(noise)) << noise << ": the answer the session asked for";

  // The same command typed by the user is answered in the console as always.
  watcher.Session.SendFromChat(&watcher.Session.Console(), "moves 12");
  ASSERT_TRUE(watcher.PollUntil([&] { return watcher.ConsoleHas("Still in progress"); }));
  EXPECT_TRUE(watcher.ConsoleHas("> moves 12"));
  EXPECT_TRUE(watcher.ConsoleHas("1.  e4"));
  // The answer shown in the console for the user's own "moves 12" does not alter the record.
  EXPECT_EQ(game.Game.PlyCount, 19);
}

// The user's own game met under way: resumed from adjournment, or joined
// when it had already begun. Anna (White) is logged in; it is her move. The
// server's lines come one write each, so the prompt after the board may be
// read only after "moves" went out.
TEST_P(MoveFetch, OwnGameResumedOrJoinedIsRecordedFromMoveOneWithItsClocks) {
  const bool original = GetParam();
  // Both a resumed game and a joined game have to be fetched the same way.
  for (const char *start : {"Continuing", "Creating"}) {
    SCOPED_TRACE(start);
    const TObservedGame played(Opening, original);
    TGuestSession watcher(original);
    fakefics::ScriptMoveList(watcher.Server, 12, played.ListAfter(18));
    TBoardLine board = played.Boards[18];
    // Relation 1 makes this Anna's own game with Anna to move; no observe is sent.
    board.Relation = 1;
    ASSERT_TRUE(fakefics::SendBlock(
        watcher.Server, {"{Game 12 (Anna vs. Bob) " + std::string(start) + " rated blitz match.}",
                         board.ToLine()}));
    ASSERT_TRUE(watcher.PollUntil([&] {
      const TIcsGame *game = watcher.Session.FindGame(12);
      return game && game->Game.PlyCount == 18;
    }));
    const TIcsGame &game = *watcher.Session.FindGame(12);
    EXPECT_EQ(game.MyColor(), TSide::White);
    EXPECT_EQ(game.Game.StartFen, StandardFen);
    EXPECT_EQ(Sans(game), std::vector<std::string>(Opening.begin(), Opening.begin() + 18));
    EXPECT_EQ(watcher.Sent("moves 12"), 1);
    // Three minutes each, no increment, ply n taking n seconds.
    const TPgnFields fields = game.PgnFields();
    // Ply 1 took 1 s, leaving White 2:59. Ply 4 took 4 s after Black's earlier 2 s, so Black has
    // used 6 s: 3:00 - 0:06 = 2:54.
    EXPECT_EQ(fields.Notes[0], "[%clk 0:02:59] 1.00s");
    EXPECT_EQ(fields.Notes[3], "[%clk 0:02:54] 4.00s");
    EXPECT_FALSE(watcher.ConsoleHas("Movelist")) << "the answer the session asked for";
  }
}

// Names the instances after the wording each one uses.
INSTANTIATE_TEST_SUITE_P(BothWordings, MoveFetch, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Original" : "FicsProper"; });

// The record always ends at the latest board. A list that is behind is extended by the boards that
// followed; a list that is ahead is cut back to the board; a list that cannot be joined is
// dropped, and the record then starts at the board's own position.
TEST(MoveFetchReconciling, KeepsWhatAgreesWithTheLatestBoard) {
  const TObservedGame observed(Opening, false);
  const TObservedGame other(
      {"d4", "d5", "c4", "e6", "Nc3", "Nf6", "Bg5", "Be7", "e3", "O-O", "Nf3", "h6", "Bh4", "b6"},
      false);
  // Ply 14 has White to move at move 8, hence "starts at move 8".
  const std::string notice =
      "-- the moves of game 12 could not be read: its record starts at move 8";
  const struct {
    const char *Name;
    int ObservedAt;
    int BoardsBefore; // board lines that come while the answer is awaited
    std::string Answer;
    int Plies;      // in the record afterwards
    bool FromStart; // the record starts at the standard position
    bool Asked;     // "moves 12" was sent
    const char *Notice;
  } cases[] = {
      {"a move came while the list was awaited", 14, 1, Joined(observed.ListAfter(14)), 15, true,
       true, nullptr},
      {"the list is ahead of the board", 14, 0, Joined(observed.ListAfter(16)), 14, true, true,
       nullptr},
      {"the list is of another game", 14, 0, Joined(other.ListAfter(14)), 0, false, true,
       notice.c_str()},
      {"the list is cut off", 14, 0, "\n\rMovelist for game 12:\n\r\n\rgarbage\n\r", 0, false, true,
       notice.c_str()},
      {"the server refuses", 14, 0, "There is no such game.\n\r", 0, false, true, nullptr},
      {"observed from its first move", 0, 1, "", 1, true, false, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TGuestSession watcher(false);
    fakefics::ScriptObserve(watcher.Server, observed.Boards[size_t(c.ObservedAt)]);
    std::string reply;
    // For example, with ObservedAt 14 and BoardsBefore 1 this sends Boards[15] ahead of the
    // answer, so the record should end at ply 15.
    for (int ply = 1; ply <= c.BoardsBefore; ++ply)
      reply += observed.Boards[size_t(c.ObservedAt + ply)].ToLine() + "\n\r";
    if (c.Asked)
      watcher.Server.Reply("moves 12", reply + c.Answer + "fics% ");
    watcher.Session.SendFromChat(&watcher.Session.Console(), "observe 12");
    ASSERT_TRUE(watcher.PollUntil([&] { return watcher.Session.FindGame(12) != nullptr; }));
    // When nothing is asked, the board is sent on its own.
    if (!c.Asked) {
      ASSERT_TRUE(fakefics::SendBlock(watcher.Server, {reply}));
    }
    watcher.Settle();
    const TIcsGame &game = *watcher.Session.FindGame(12);
    EXPECT_EQ(game.Game.PlyCount, c.Plies);
    EXPECT_EQ(game.Game.StartFen == StandardFen, c.FromStart);
    EXPECT_EQ(PositionKey(game.Game.Pos),
              KeyOf(observed.Boards[size_t(c.ObservedAt + c.BoardsBefore)]))
        << "the record always ends at the server's latest board";
    EXPECT_EQ(watcher.Sent("moves 12"), c.Asked ? 1 : 0);
    EXPECT_EQ(watcher.ConsoleHas("could not be read"), c.Notice != nullptr);
    if (c.Notice) {
      EXPECT_TRUE(watcher.ConsoleHas(c.Notice));
    }
    EXPECT_FALSE(watcher.ConsoleHas("garbage")) << "the answer asked for is never shown";
  }
}

} // namespace
