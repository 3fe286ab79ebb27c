/*
 * Checks how a session builds and keeps TIcsGame records from board lines and from creating,
 * continuing, end and removal notices. Fixtures come from OpeningBoards, where entry n shows the
 * position after n plies of one opening. FenOf converts a fixture through the same Style12 parser,
 * so positions compare exactly. A board line can be followed as one move from the held position,
 * taken as the same position with fresh clocks and names, or used to restart the record from the
 * server's position. The tests exercise all three, plus clocks, captions, PGN fields and malformed
 * input.
 */
#include "base/clock.h"
#include "chess/fen.h"
#include "demo/ficsscenes.h"
#include "ics/classify.h"
#include "ics/session.h"
#include "session_feed.h"

#include <gtest/gtest.h>

namespace {

using fakefics::OpeningBoards;
using fakefics::TBoardLine;

// Expected FENs go through ParseStyle12 and Style12ToFen, so they carry the parser's own handling
// of flags.
std::string FenOf(const TBoardLine &board) {
  TStyle12 record;
  EXPECT_TRUE(ParseStyle12(board.ToLine(), record));
  return Style12ToFen(record);
}

// Counts the notifications of every kind, per game serial.
struct TGameLog {
  // The callbacks capture this, so the log must outlive every feed to the session it was given.
  explicit TGameLog(TIcsSession &session) {
    session.OnGameUpdate = [this](TIcsGame &game) { Updates.push_back(game.Serial); };
    session.OnGameEnded = [this](TIcsGame &game) { Ended.push_back(game.Serial); };
    session.OnGameGone = [this](TIcsGame &game) { Gone.push_back(game.Serial); };
  }
  std::vector<int> Updates, Ended, Gone;
};

TEST(IcsGame, FollowsAGameFromTheStart) {
  TIcsSession session;
  TGameLog log(session);
  // Boards for game 7 as seen by an observer. boards[0] is the start position and the last entry
  // follows six plies.
  const auto boards = OpeningBoards(7, fakefics::vwObserver);
  for (const TBoardLine &board : boards)
    Feed(session, board.ToLine());
  ASSERT_EQ(session.Games.size(), 1u);
  const TIcsGame &game = *session.Games[0];
  EXPECT_EQ(game.GameNo, 7);
  EXPECT_EQ(game.White, "Anna");
  EXPECT_EQ(game.Black, "Bob");
  // Because the first line showed the start position, every later line is followed as a move and
  // StartFen stays standard.
  EXPECT_EQ(game.Game.StartFen, StandardFen);
  EXPECT_EQ(Sans(game), (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));
  EXPECT_EQ(PositionToFen(game.Game.Pos), FenOf(boards.back()));
  // MoveTimes keeps the server's text per ply, and index 1 is Black's first move.
  EXPECT_EQ(game.MoveTimes[1], "0:02.153");
  // Each note joins the mover's clock in clk form with the move time from FormatMoveTime:
  // "0:02.153" becomes 2.15s.
  EXPECT_EQ(game.PgnFields().Notes,
            (std::vector<std::string>{"[%clk 0:02:58] 1.25s", "[%clk 0:02:57] 2.15s",
                                      "[%clk 0:02:55] 3.00s", "[%clk 0:02:56] 1.50s",
                                      "[%clk 0:02:51] 4.02s", "[%clk 0:01:50] 65.50s"}))
      << "the mover's clock from the board line that shows the move";
  // Exactly one update per board line fed.
  EXPECT_EQ(log.Updates.size(), boards.size());
}

TEST(IcsGame, ObservedInTheMiddleStartsFromTheServersPosition) {
  TIcsSession session;
  const auto boards = OpeningBoards(7, fakefics::vwObserver);
  // After 1. e4 e5 2. Nf3 the line names Nf3, which is legal from the start
  // position too: only the position comparison shows it must not be followed.
  Feed(session, boards[3].ToLine());
  TIcsGame &game = *session.Games[0];
  // PlyCount 0 means the record restarted from the server's position instead of following Nf3 from
  // the start.
  EXPECT_EQ(game.Game.PlyCount, 0);
  EXPECT_EQ(game.Game.StartFen, FenOf(boards[3]));

  Feed(session, boards[4].ToLine());
  EXPECT_EQ(Sans(game), std::vector<std::string>{"Nc6"});
  // MoveTimes is indexed from the record's own start, so Nc6 is entry 0.
  EXPECT_EQ(game.MoveTimes[0], "0:01.500");
  EXPECT_EQ(game.Game.StartFen, FenOf(boards[3]));
}

// TScopedClock installs the manual clock for this scope, so ClockStamp can be checked against a
// known NowMs. Re-sending the same position adds no move, but it does take the new clock reading
// and the new name.
TEST(IcsGame, SamePositionAgainOnlyUpdatesClocksAndNames) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TIcsSession session;
  auto boards = OpeningBoards(7, fakefics::vwObserver);
  Feed(session, boards[0].ToLine());
  Feed(session, boards[1].ToLine());
  TIcsGame &game = *session.Games[0];
  clock.Advance(700);
  TBoardLine again = boards[1];
  again.BlackMs -= 700;
  again.Black = "Bobby";
  Feed(session, again.ToLine());
  EXPECT_EQ(Sans(game), std::vector<std::string>{"e4"});
  EXPECT_EQ(game.BlackTime, again.BlackMs);
  EXPECT_EQ(game.Black, "Bobby");
  EXPECT_EQ(game.ClockStamp, clock.NowMs());
}

TEST(IcsGame, CastlingFlagsForAMissingRookStillMatch) {
  // The server may keep a castling flag after the rook is gone; the FEN
  // reader drops it, and the move must be followed all the same.
  TIcsSession session;
  TBoardLine board;
  // Rank 7 is White's back rank, here without its h-file rook.
  board.Ranks[7] = "RNBQKBN-";
  Feed(session, board.ToLine());
  Feed(session, board.ToLine());
  board.Ranks[4] = "----P---";
  board.Ranks[6] = "PPPP-PPP";
  board.ToMove = 'B';
  board.DoublePawn = 4;
  board.PrettyMove = "e4";
  Feed(session, board.ToLine());
  Feed(session, board.ToLine());
  ASSERT_EQ(session.Games.size(), 1u);
  EXPECT_EQ(Sans(*session.Games[0]), std::vector<std::string>{"e4"});
}

// An earlier position that is not one move on from the held one restarts the record from it.
// PlyCount returns to 0, and the notes of dropped plies are cleared.
TEST(IcsGame, TakebackRestartsFromTheEarlierPosition) {
  TIcsSession session;
  const auto boards = OpeningBoards(7, fakefics::vwWhitePlayer);
  for (int ply = 0; ply <= 4; ++ply)
    Feed(session, boards[ply].ToLine());
  TIcsGame &game = *session.Games[0];
  // A note on ply 3 that the takeback must remove.
  game.MoveNotes[3] = "+0.31/17 4.06s";
  ASSERT_EQ(game.Game.PlyCount, 4);

  Feed(session, boards[2].ToLine());
  EXPECT_EQ(game.Game.PlyCount, 0);
  EXPECT_EQ(game.Game.StartFen, FenOf(boards[2]));
  EXPECT_EQ(game.MoveNote(3), "") << "notes of the dropped moves must not stay behind";
  Feed(session, boards[3].ToLine());
  EXPECT_EQ(Sans(game), std::vector<std::string>{"Nf3"});
}

TEST(IcsGame, ComesWithoutRoomForEveryPly) {
  // It is created when a game's first board line arrives, on the way to the
  // answer: room for every ply and note it might reach would delay that.
  EXPECT_LT(sizeof(TIcsGame), 4096u);
}

// ClockMs subtracts the time since the last board line from the side to move only, and only while
// the clock ticks. After 1500 ms Black reads black - 1500 and White is unchanged. A stopped line,
// or an end notice, freezes both at the values the last line gave.
TEST(IcsGame, ClockRunsOnlyForTheSideToMoveWhileTicking) {
  TManualClock clock;
  TScopedClock scoped(clock);
  TIcsSession session;
  auto boards = OpeningBoards(7, fakefics::vwObserver);
  Feed(session, boards[1].ToLine()); // Black to move, clock ticking
  TIcsGame &game = *session.Games[0];
  const int64_t white = boards[1].WhiteMs, black = boards[1].BlackMs;
  clock.Advance(1500);
  EXPECT_EQ(game.ClockMs(TSide::White), white);
  EXPECT_EQ(game.ClockMs(TSide::Black), black - 1500);

  TBoardLine stopped = boards[1];
  stopped.ClockTicking = false;
  Feed(session, stopped.ToLine());
  clock.Advance(4000);
  EXPECT_EQ(game.ClockMs(TSide::Black), black);

  Feed(session, boards[1].ToLine());
  Feed(session, "{Game 7 (Anna vs. Bob) Bob forfeits on time} 1-0");
  clock.Advance(4000);
  EXPECT_EQ(game.ClockMs(TSide::Black), black);
}

// The cases show a low-time limit of 20 s when the game started with 3 or more minutes, and 10 s
// otherwise, compared strictly: 19999 ms is low at 3+2 and 10000 ms is not at 1+0. A game with no
// minutes and no increment is never low, but one with only an increment is. A flagged negative
// clock is low.
TEST(IcsGame, LowTimeUnderTenSecondsOrTwentyFromThreeMinutes) {
  struct TCase {
    int Minutes, Increment;
    int64_t BlackMs;
    bool Low;
  };
  const TCase cases[] = {{5, 0, 20000, false}, {5, 0, 19999, true},  {3, 2, 19999, true},
                         {2, 12, 19999, false}, {2, 12, 9999, true}, {1, 0, 10000, false},
                         {1, 0, -50, true},     {0, 0, 1000, false}, {0, 5, 9999, true}};
  for (const TCase &c : cases) {
    TIcsSession session;
    TBoardLine board;
    board.InitialMinutes = c.Minutes;
    board.IncrementSeconds = c.Increment;
    board.BlackMs = c.BlackMs;
    Feed(session, board.ToLine());
    EXPECT_EQ(session.Games[0]->LowTime(TSide::Black), c.Low) << c.Minutes << " " << c.BlackMs;
  }
}

TEST(IcsGame, CreatingContinuingAndEndLines) {
  TIcsSession session;
  TGameLog log(session);
  // A Creating line waits in PendingCreate until the game start notice takes its ratings, rated
  // flag and type.
  Feed(session, "Creating: Anna (1500) Bob (1612) rated blitz 5 0");
  Feed(session, "{Game 5 (Anna vs. Bob) Creating rated blitz match.}");
  ASSERT_EQ(session.Games.size(), 1u);
  TIcsGame &first = *session.Games[0];
  EXPECT_EQ(first.PlayerName(TSide::White), "Anna (1500)");
  EXPECT_EQ(first.PlayerName(TSide::Black), "Bob (1612)");
  EXPECT_TRUE(first.Rated);
  EXPECT_EQ(first.GameType, "blitz");
  EXPECT_EQ(session.PendingCreate.Kind, ieLine) << "the Creating line is used once";

  // Continuing with the same game number updates the open record's names instead of making a new
  // one.
  Feed(session, "{Game 5 (Anna vs. Bobby) Continuing rated blitz match.}");
  ASSERT_EQ(session.Games.size(), 1u);
  EXPECT_EQ(first.Black, "Bobby");

  // A new Creating notice for a number still open closes the old record with "*" and a reason,
  // fires OnGameEnded for it, and starts a fresh record with a new Serial.
  Feed(session, "{Game 5 (Anna vs. Carl) Creating unrated blitz match.}");
  ASSERT_EQ(session.Games.size(), 2u);
  EXPECT_TRUE(first.Ended);
  EXPECT_EQ(first.Result, "*");
  EXPECT_EQ(first.EndReason, "its end was not seen");
  EXPECT_EQ(log.Ended, std::vector<int>{first.Serial});
  TIcsGame &second = *session.Games[1];
  EXPECT_NE(second.Serial, first.Serial);
  EXPECT_EQ(second.PlayerName(TSide::Black), "Carl") << "no Creating line: no rating";

  Feed(session, "{Game 5 (Anna vs. Carl) Carl resigns} 1-0");
  EXPECT_TRUE(second.Ended);
  EXPECT_EQ(second.Result, "1-0");
  EXPECT_EQ(second.ResultText(), "Carl resigns");
  EXPECT_EQ(second.TabCaption(), "obs 5 Anna-Carl 1-0") << "no board line has told otherwise";
  // A repeated end notice, or one for an unknown game, fires nothing.
  Feed(session, "{Game 5 (Anna vs. Carl) Carl resigns} 1-0");
  Feed(session, "{Game 99 (X vs. Y) Y resigns} 1-0");
  EXPECT_EQ(log.Ended.size(), 2u) << "a second end or an unknown game changes nothing";

  // A board line for an ended game number makes a third record, and FindGame returns the newest
  // one.
  TBoardLine board;
  board.GameNo = 5;
  Feed(session, board.ToLine());
  EXPECT_EQ(session.Games.size(), 3u) << "an ended game is never revived";
  EXPECT_EQ(session.FindGame(5), session.Games[2].get());
}

// Event is ServerName followed by rated or unrated and the type, or the host alone when neither a
// name nor a Creating line exists. Site is always the host. TimeControl is seconds plus increment
// ("5 0" gives 300+0), or "-" when untimed. Elo tags appear only for numeric ratings, so UNR is
// left out. Clock notes are kept for timed games only.
TEST(IcsGame, PgnTagsNameTheServerThePoolTheTimeControlAndTheRatings) {
  const struct {
    const char *Name;
    const char *ServerName;
    const char *Creating; // empty: the board line alone
    int Minutes, Increment;
    const char *Event;
    std::vector<std::pair<std::string, std::string>> Tags;
    bool Clocks;
  } cases[] = {
      {"rated blitz",
       "FICS",
       "Creating: Anna (1834) Bob (1612) rated blitz 5 0",
       5,
       0,
       "FICS rated blitz game",
       {{"TimeControl", "300+0"}, {"WhiteElo", "1834"}, {"BlackElo", "1612"}},
       true},
      {"unrated, one rating unknown",
       "FICS",
       "Creating: Anna (UNR) Bob (1612) unrated blitz 3 2",
       3,
       2,
       "FICS unrated blitz game",
       {{"TimeControl", "180+2"}, {"BlackElo", "1612"}},
       true},
      {"no server name, no pool", "", "", 1, 0, "fics.test game", {{"TimeControl", "60+0"}}, true},
      {"untimed",
       "FICS",
       "Creating: Anna (1500) Bob (1500) unrated untimed 0 0",
       0,
       0,
       "FICS unrated untimed game",
       {{"TimeControl", "-"}, {"WhiteElo", "1500"}, {"BlackElo", "1500"}},
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TIcsSession session;
    session.Address.Host = "fics.test";
    session.ServerName = c.ServerName;
    if (*c.Creating) {
      Feed(session, c.Creating);
      // Game 1 matches the number OpeningBoards(1, ...) puts on its boards.
      Feed(session, "{Game 1 (Anna vs. Bob) Creating some match.}");
    }
    auto boards = OpeningBoards(1, fakefics::vwObserver);
    for (TBoardLine &board : boards) {
      board.InitialMinutes = c.Minutes;
      board.IncrementSeconds = c.Increment;
      Feed(session, board.ToLine());
    }
    const TPgnFields fields = session.Games.back()->PgnFields();
    EXPECT_EQ(fields.Event, c.Event);
    EXPECT_EQ(fields.Site, "fics.test");
    EXPECT_EQ(fields.Tags, c.Tags);
    ASSERT_FALSE(fields.Notes.empty());
    EXPECT_EQ(fields.Notes[0].rfind("[%clk 0:02:58] ", 0) == 0, c.Clocks) << fields.Notes[0];
  }
  // Times are cut, not rounded: 61999 ms over three hours reads 3:01:01, and a negative clock
  // reads as zero.
  EXPECT_EQ(ClockComment(3 * 3600000 + 61999), "[%clk 3:01:01]");
  EXPECT_EQ(ClockComment(-20), "[%clk 0:00:00]") << "a flagged clock reads as zero";
}

// The removal notice ends only the observed game 5. Played game 6 (Relation 1) stays open. The
// ended game gets no result and fires OnGameGone, and a notice without a readable number goes to
// the console.
TEST(IcsGame, RemovalNoticeEndsObservedGamesOnly) {
  TIcsSession session;
  TGameLog log(session);
  TBoardLine observed, played;
  observed.GameNo = 5;
  played.GameNo = 6;
  played.Relation = 1;
  Feed(session, observed.ToLine());
  Feed(session, played.ToLine());
  Feed(session, "Removing game 6 from observation list.");
  Feed(session, "Removing game 5 from observation list.");
  Feed(session, "Removing game x from observation list.");
  EXPECT_TRUE(session.Games[0]->Ended);
  EXPECT_EQ(session.Games[0]->Result, "");
  EXPECT_FALSE(session.Games[1]->Ended);
  EXPECT_EQ(log.Gone, std::vector<int>{session.Games[0]->Serial});
  EXPECT_EQ(session.Console().Lines.back().Text, "Removing game x from observation list.");
}

// Relation sets caption, title and move rights. At 0 the user observes. At 2 the user examines and
// may move, while -2 is shown as examining but is read-only. At 1 the user plays and may move
// unless the engine plays, and at -1 it is not the user's turn. The Creating line is never
// followed by a game-start notice, yet the board line still takes its type and time control for
// the title.
TEST(IcsGame, CaptionsTitlesAndMoveRights) {
  struct TCase {
    int Relation;
    bool EnginePlays;
    const char *Caption;
    const char *Title;
    bool CanMove;
    const char *Message;
  };
  const TCase cases[] = {
      {0, false, "obs 117 Anna-Bob", "rated blitz 5 0 · game 117 · observing · fics.test", false,
       "You are observing this game"},
      {2, false, "ex 117 Anna-Bob", "rated blitz 5 0 · game 117 · examining · fics.test", true, ""},
      {-2, false, "ex 117 Anna-Bob", "rated blitz 5 0 · game 117 · examining · fics.test", false,
       "You are observing this game"},
      {1, false, "117 Anna-Bob", "rated blitz 5 0 · game 117 · fics.test", true, ""},
      {1, true, "117 Anna-Bob", "rated blitz 5 0 · game 117 · fics.test", false,
       "The engine plays this game"},
      {-1, false, "117 Anna-Bob", "rated blitz 5 0 · game 117 · fics.test", false, "Not your move"},
      {-3, false, "117 Anna-Bob", "rated blitz 5 0 · game 117 · fics.test", false,
       "You are observing this game"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Relation);
    TIcsSession session;
    session.Address.Host = "fics.test";
    session.EnginePlays = c.EnginePlays;
    Feed(session, "Creating: Anna (1500) Bob (0) rated blitz 5 0");
    TBoardLine board;
    board.GameNo = 117;
    board.White = "Anna";
    board.Black = "Bob";
    board.Relation = c.Relation;
    board.InitialMinutes = 5;
    Feed(session, board.ToLine());
    TIcsGame &game = *session.Games[0];
    EXPECT_EQ(game.TabCaption(), c.Caption);
    EXPECT_EQ(game.Title(), c.Title);
    // A rating of 0 is left out of the displayed name.
    EXPECT_EQ(game.PlayerName(TSide::Black), "Bob") << "a rating of 0 is not shown";
    EXPECT_EQ(game.CanUserMove(), c.CanMove);
    EXPECT_EQ(game.Message, c.Message);
  }
  // With no Creating line, the title and Event carry no pool part, and Result stays "*" while the
  // game runs. After the end notice no move is allowed, and Message says so.
  TIcsSession session;
  session.Address.Host = "fics.test";
  Feed(session, TBoardLine().ToLine());
  EXPECT_EQ(session.Games[0]->Title(), "game 1 · observing · fics.test");
  EXPECT_EQ(session.Games[0]->PgnFields().Event, "fics.test game");
  EXPECT_EQ(session.Games[0]->PgnFields().Result, "*");
  Feed(session, "{Game 1 (WhitePlayer vs. BlackPlayer) Game aborted on move 1} *");
  EXPECT_FALSE(session.Games[0]->CanUserMove());
  EXPECT_EQ(session.Games[0]->Message, "The game is over");
}

// While the user plays (Relation 1 or -1), the board is flipped exactly when the user is Black,
// whatever the server's flip says. Otherwise the server's flip is used as sent.
TEST(IcsGame, BoardOrientation) {
  struct TCase {
    int Relation;
    char ToMove;
    bool Flip;
    bool Flipped;
  };
  const TCase cases[] = {
      {1, 'W', true, false}, // the user plays White: the server's flip does not count
      {1, 'B', false, true}, {-1, 'W', false, true}, {-1, 'B', false, false},
      {0, 'W', true, true},  {2, 'W', false, false},
  };
  for (const TCase &c : cases) {
    TIcsSession session;
    TBoardLine board;
    board.Relation = c.Relation;
    board.ToMove = c.ToMove;
    board.Flip = c.Flip;
    Feed(session, board.ToLine());
    EXPECT_EQ(session.Games[0]->Flipped, c.Flipped) << c.Relation << c.ToMove;
    const TSide toMove = c.ToMove == 'B' ? TSide::Black : TSide::White;
    // At Relation 1 the user is the side to move, and at -1 the other side. Any other relation
    // gives no colour.
    const std::optional<TSide> mine = c.Relation == 1    ? std::optional(toMove)
                                      : c.Relation == -1 ? std::optional(Opponent(toMove))
                                                         : std::nullopt;
    EXPECT_EQ(session.Games[0]->MyColor(), mine);
  }
}

// An impossible board still creates the record but leaves it at the standard start, even when the
// line repeats. The next sound board line replaces the start with its own position.
TEST(IcsGame, ImpossiblePositionsNeitherCrashNorStick) {
  struct TCase {
    const char *Name;
    int Rank;
    const char *Content;
  };
  const TCase cases[] = {
      {"no black king", 0, "rnbq-bnr"},
      {"unknown piece letter", 7, "RNBQKBNX"},
      {"side not to move in check", 1, "ppppQppp"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TIcsSession session;
    TBoardLine board;
    board.GameNo = 3;
    board.Ranks[c.Rank] = c.Content;
    Feed(session, board.ToLine());
    Feed(session, board.ToLine());
    ASSERT_EQ(session.Games.size(), 1u);
    EXPECT_EQ(session.Games[0]->Game.StartFen, StandardFen);
    // A sound line afterwards is taken as it is.
    auto boards = OpeningBoards(3, fakefics::vwObserver);
    Feed(session, boards[2].ToLine());
    EXPECT_EQ(session.Games[0]->Game.StartFen, FenOf(boards[2]));
  }
}

// Each malformed line lands on the console exactly once, unchanged, and leaves the game, the
// session state and the chat list as they were.
TEST(IcsGame, BrokenLinesGoToTheConsoleAndChangeNothing) {
  TIcsSession session;
  const auto boards = OpeningBoards(8, fakefics::vwObserver);
  Feed(session, boards[0].ToLine());
  Feed(session, boards[1].ToLine());
  std::string shortRank = boards[2].ToLine();
  // Cuts one rank to seven squares, so the line no longer parses as a board.
  shortRank.replace(shortRank.find("pppp-ppp"), 8, "pppp-pp");
  const std::string broken[] = {
      shortRank,
      "<12> rnbqkbnr pppppppp",
      "{Game 8 (Anna vs. Bob) Bob resigns} maybe",
      "{Game 8 (Anna Bob) Bob resigns} 1-0",
      "Creating: Anna (1500) Bob",
      "Removing game",
      "Notification: , who has an adjourned game with you, has arrived.",
      std::string("\x01\x02\xff\xfe garbage", 12),
      "<s> ",
  };
  for (const std::string &line : broken)
    Feed(session, line);
  ASSERT_EQ(session.Games.size(), 1u);
  EXPECT_EQ(Sans(*session.Games[0]), std::vector<std::string>{"e4"});
  EXPECT_FALSE(session.Games[0]->Ended);
  EXPECT_EQ(session.State, ssOffline);
  EXPECT_EQ(session.Chats.size(), 1u);
  EXPECT_EQ(session.Console().Lines.size(), std::size(broken));
}

// Minutes:seconds becomes total seconds with two decimals, and three fields are read as
// hours:minutes:seconds ("1:00:05" gives 3605.00s). Empty or unreadable text gives "".
TEST(IcsGame, FormatMoveTime) {
  const std::pair<const char *, const char *> cases[] = {
      {"0:02.153", "2.15s"},
      {"1:05.5", "65.50s"},
      {"0:00.000", "0.00s"},
      {"1:00:05", "3605.00s"},
      {"", ""},
      {"()", ""},
  };
  for (const auto &[text, note] : cases)
    EXPECT_EQ(FormatMoveTime(text), note) << text;
}

} // namespace
