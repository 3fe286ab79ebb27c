/*
 * Tests the game record, results, PGN writing and the board model. Play parses each word of a move
 * string against the current position and feeds it to PlayMove, and GameFrom builds a record from
 * a FEN and such a string. The cases then check what the record stores per ply (SAN, position
 * keys, moves), how results are derived, how WritePgn formats tags and movetext, and how
 * TBoardModel reports its state and which ply it shows.
 */
#include "chess/boardmodel.h"
#include "chess/game.h"
#include "chess/pgn.h"
#include "chess_test_util.h"

#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// Plays moves given as SAN or coordinates; fails the test on the first
// unplayable one.
void Play(TGame &game, const std::string &moves) {
  // The gtest assertion below returns only from Play on the first bad word. The moves before it
  // stay played, and the calling test goes on with its own checks.
  std::istringstream words(moves);
  std::string text;
  while (words >> text) {
    TMove m;
    ASSERT_TRUE(ParseMove(game.Pos, text, m)) << text;
    PlayMove(game, m);
  }
}

std::unique_ptr<TGame> GameFrom(const std::string &fen, const std::string &moves = "") {
  auto game = std::make_unique<TGame>();
  NewGame(*game, fen);
  Play(*game, moves);
  return game;
}

TEST(Game, NewGameFallsBackToTheStandardPosition) {
  struct TCase {
    const char *Fen;
    const char *StartFen;
  };
  // Unreadable text, or a position without a white king, falls back to StandardFen. A readable FEN
  // is stored exactly as given, its doubled space included.
  const TCase cases[] = {
      {"", StandardFen.c_str()},
      {"not a position", StandardFen.c_str()},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", StandardFen.c_str()},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 12", "4k3/8/8/8/8/8/8/4K3 b - - 0 12"},
      {"4k3/8/8/8/8/8/8/4K3  b", "4k3/8/8/8/8/8/8/4K3  b"},
  };
  for (const TCase &c : cases) {
    auto game = GameFrom(c.Fen, "");
    EXPECT_EQ(game->StartFen, c.StartFen);
    EXPECT_EQ(game->PlyCount, 0);
    // Keys[0] always holds the key of the start position, before any ply.
    EXPECT_EQ(game->Keys[0], PositionKey(game->StartPos));
    EXPECT_EQ(PositionToFen(game->Pos), PositionToFen(game->StartPos));
  }
}

TEST(Game, PlayMoveRecordsSanKeysAndCoordinates) {
  // Keys[i] is the key after i plies. After e4 the en-passant field is "-" because no black pawn
  // can capture there.
  auto game = GameFrom(StandardFen, "e4 e5 Nf3 Nc6 Bb5 a6 O-O");
  EXPECT_EQ(game->PlyCount, 7);
  EXPECT_EQ(game->Sans[6], "O-O");
  EXPECT_EQ(game->Keys[7], PositionKey(game->Pos));
  EXPECT_EQ(game->Keys[1], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  // Castling is written as the king's two-square move, so O-O becomes e1g1.
  EXPECT_EQ(UciMoves(*game), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 e1g1");
  EXPECT_EQ(UciMoves(*GameFrom(StandardFen)), "");
}

TEST(Game, RecordStopsAtItsLimit) {
  auto game = GameFrom(StandardFen);
  const char *const shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  // The knight shuffle returns to the start position every four plies, yet at the limit the
  // expected result is grFiftyMoves rather than grRepetition.
  for (int ply = 0; ply < MaxPlies; ++ply) {
    TMove m;
    ASSERT_TRUE(ParseMove(game->Pos, shuffle[ply % 4], m));
    PlayMove(*game, m);
  }
  const std::string full = PositionToFen(game->Pos);
  // A move played once the record is full is ignored: the ply count, the position and the last key
  // all stay the same.
  PlayMove(*game, LegalMove(game->Pos, "g1f3"));
  EXPECT_EQ(game->PlyCount, MaxPlies);
  EXPECT_EQ(PositionToFen(game->Pos), full);
  EXPECT_EQ(PositionKey(game->Pos), game->Keys[MaxPlies]);
  EXPECT_EQ(GameResultOf(*game), grFiftyMoves);
}

TEST(Game, RecordHoldsOnlyThePliesPlayed) {
  // Room for every ply a game might reach, taken when it begins, delays the
  // answer to its first move.
  EXPECT_LT(sizeof(TGame), 2048u);
  auto game = GameFrom(StandardFen, "e4 e5");
  const TGame &record = *game;
  // Reads past the plies played give empty strings and none moves, and even Keys[MaxPlies] can be
  // read.
  EXPECT_EQ(record.Sans[1], "e5");
  EXPECT_EQ(record.Sans[2], "");
  EXPECT_EQ(record.Keys[MaxPlies], "");
  EXPECT_TRUE(record.Moves[5].IsNone());
  // NewGame empties the lists, so Sans has no elements, yet index 0 still reads as empty.
  NewGame(*game, StandardFen);
  EXPECT_EQ(record.Sans.begin(), record.Sans.end());
  EXPECT_EQ(record.Sans[0], "");
  Play(*game, "d4");
  EXPECT_EQ(record.Sans[0], "d4");
  EXPECT_EQ(record.Keys[1], PositionKey(record.Pos));
}

TEST(Game, PlyListGrowsWhereWritten) {
  // Writing index 3 grows the list to four entries. Reading through a const reference past the end
  // returns an empty value and does not grow it, and clear empties it again.
  TPlyList<std::string> notes;
  notes[3] = "book";
  const TPlyList<std::string> &read = notes;
  EXPECT_EQ(read[3], "book");
  EXPECT_EQ(read[2], "");
  EXPECT_EQ(read[4], "");
  EXPECT_EQ(std::distance(read.begin(), read.end()), 4);
  notes.clear();
  EXPECT_EQ(read[3], "");
}

TEST(Game, ResultsFromThePosition) {
  struct TCase {
    const char *Fen;
    const char *Moves;
    TGameResult Result;
  };
  // In the e3 line the position after e3 recurs at plies 9 and 13, so only the thirteenth ply
  // makes it threefold. Bishops on f8 and f1 stand on opposite colours, which leaves mating
  // material, while g8 and f1 share a colour. A mate on the hundredth half-move beats the
  // fifty-move rule, and a fifty-move count beats insufficient material.
  const TCase cases[] = {
      {StandardFen.c_str(), "", grNone},
      {StandardFen.c_str(), "f3 e5 g4 Qh4#", grBlackMates},
      {StandardFen.c_str(), "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#", grWhiteMates},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", grStalemate},
      {"7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "Qf7", grStalemate},
      {StandardFen.c_str(), "Nf3 Nf6 Ng1 Ng8", grNone},
      {StandardFen.c_str(), "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", grRepetition},
      {StandardFen.c_str(), "Nf3 Nf6 Ng1 Ng8 e3 Nf6 Nf3 Ng8 Ng1 Nf6 Nf3 Ng8", grNone},
      {StandardFen.c_str(), "Nf3 Nf6 Ng1 Ng8 e3 Nf6 Nf3 Ng8 Ng1 Nf6 Nf3 Ng8 Ng1", grRepetition},
      // Three times with Black to move, counted from a Black start.
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 40", "Kd8 Kd1 Ke8 Ke1 Kd8 Kd1 Ke8 Ke1", grRepetition},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "", grInsufficient},
      {"4k3/8/8/8/8/8/8/3NK3 w - - 0 1", "", grInsufficient},
      {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", "", grInsufficient},
      {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", "", grNone},
      {"4k1b1/8/8/8/8/8/8/4KB2 w - - 0 1", "", grInsufficient},
      {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", "", grNone},
      {"4kb2/8/8/8/8/8/8/3NK3 w - - 0 1", "", grNone},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "", grNone},
      {"4k3/8/4K3/8/8/8/8/7R w - - 99 70", "Rh2", grFiftyMoves},
      {"4k3/8/4K3/8/8/8/8/7R w - - 98 70", "Rh2", grNone},
      {"4k3/8/4K3/8/8/8/8/7R w - - 99 70", "Rh8#", grWhiteMates},
      {"4k3/8/8/8/8/8/8/3BK3 w - - 150 70", "", grFiftyMoves},
  };
  for (const TCase &c : cases) {
    auto game = GameFrom(c.Fen, c.Moves);
    EXPECT_EQ(GameResultOf(*game), c.Result) << c.Fen << " " << c.Moves;
  }
}

TEST(Game, ResultCodesAndTexts) {
  struct TCase {
    TGameResult Result;
    const char *Code;
    const char *Text;
  };
  const TCase cases[] = {
      {grNone, "*", ""},
      {grWhiteMates, "1-0", "White mates"},
      {grBlackMates, "0-1", "Black mates"},
      {grStalemate, "1/2-1/2", "Draw by stalemate"},
      {grFiftyMoves, "1/2-1/2", "Draw by the fifty-move rule"},
      {grRepetition, "1/2-1/2", "Draw by threefold repetition"},
      {grInsufficient, "1/2-1/2", "Draw by insufficient material"},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(ResultCodeOf(c.Result), c.Code);
    EXPECT_EQ(ResultTextOf(c.Result), c.Text);
  }
}

TEST(Pgn, TagsAndMovetextOfAStandardGame) {
  auto game = GameFrom(StandardFen, "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#");
  // Comments are indexed by ply, so "book" follows e5. The date is matched only by its digit
  // pattern, and every line ends in CRLF.
  const std::string pgn = WritePgn(*game, "Alice", "Bob", "Blitz", "1-0", {"", "book"});
  const std::regex expected("\\[Event \"Blitz\"\\]\r\n"
                            "\\[Site \"Ostrel ICS\"\\]\r\n"
                            "\\[Date \"[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\"\\]\r\n"
                            "\\[Round \"-\"\\]\r\n"
                            "\\[White \"Alice\"\\]\r\n"
                            "\\[Black \"Bob\"\\]\r\n"
                            "\\[Result \"1-0\"\\]\r\n"
                            "\r\n"
                            "1\\. e4 e5 \\{book\\} 2\\. Bc4 Nc6 3\\. Qh5 Nf6 4\\. Qxf7# 1-0\r\n");
  EXPECT_TRUE(std::regex_match(pgn, expected)) << pgn;
}

TEST(Pgn, SetUpGameWithBlackToMove) {
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 12";
  // A record that starts from a set position gets SetUp and FEN tags, and its movetext starts at
  // the FEN's full-move number with "12..." because Black moves first.
  auto game = GameFrom(fen, "Nf6 Nc3");
  const std::string pgn = WritePgn(*game, "W", "B", "E", "*", {});
  EXPECT_NE(pgn.find("[Result \"*\"]\r\n[SetUp \"1\"]\r\n[FEN \"" + fen + "\"]\r\n\r\n"),
            std::string::npos);
  EXPECT_NE(pgn.find("\r\n\r\n12... Nf6 13. Nc3 *\r\n"), std::string::npos) << pgn;
}

TEST(Pgn, EmptyGameIsJustTheResult) {
  auto game = GameFrom(StandardFen);
  const std::string pgn = WritePgn(*game, "W", "B", "E", "*", {});
  EXPECT_EQ(pgn.find("SetUp"), std::string::npos);
  // The last seven characters are the blank line after the tags, then the result.
  EXPECT_EQ(pgn.substr(pgn.size() - 7), "\r\n\r\n*\r\n");
}

TEST(Pgn, LinesWrapBeforeSeventyNineCharacters) {
  auto game = GameFrom(StandardFen);
  const char *const shuffle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  // Sixty plies, each with a comment, are enough to force the movetext onto more than twenty
  // lines.
  for (int ply = 0; ply < 60; ++ply) {
    TMove m;
    ASSERT_TRUE(ParseMove(game->Pos, shuffle[ply % 4], m));
    PlayMove(*game, m);
  }
  const std::vector<std::string> comments(60, "a comment that takes room");
  const std::string pgn = WritePgn(*game, "W", "B", "E", "1/2-1/2", comments);
  const std::string movetext = pgn.substr(pgn.find("\r\n\r\n") + 4);
  std::istringstream lines(movetext);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    EXPECT_LE(line.size() - 1, 79u) << line;
    EXPECT_NE(line.front(), ' ');
    ++count;
  }
  EXPECT_GT(count, 20);
  EXPECT_EQ(movetext.substr(movetext.size() - 9), "1/2-1/2\r\n");
}

TEST(Pgn, AwkwardTextsStayInsideTheirTagsAndComments) {
  auto game = GameFrom(StandardFen, "e4");
  const std::string longComment(120, 'x');
  const std::string pgn = WritePgn(*game, "Name \"Nick\" O\\Neil", "B", "Line\r\nbreak", "*",
                                   {"{nested} close} " + longComment});
  // Quotes and backslashes in tags are escaped. Each of CR and LF becomes a space, hence the two
  // spaces in "Line  break". Inside a comment, a closing brace becomes ')' and an opening brace is
  // left as it is.
  EXPECT_NE(pgn.find("[White \"Name \\\"Nick\\\" O\\\\Neil\"]\r\n"), std::string::npos);
  EXPECT_NE(pgn.find("[Event \"Line  break\"]\r\n"), std::string::npos);
  EXPECT_NE(pgn.find("\r\n\r\n1. e4 {{nested) close) " + longComment + "}\r\n*\r\n"),
            std::string::npos)
      << pgn;
}

TEST(Pgn, SiteTextIsProgramWide) {
  auto game = GameFrom(StandardFen);
  // The site is program-wide state, so it is put back at once so that later tests write the
  // default.
  SetPgnSite("Test Site");
  const std::string pgn = WritePgn(*game, "W", "B", "E", "*", {});
  SetPgnSite("Ostrel ICS");
  EXPECT_NE(pgn.find("[Site \"Test Site\"]"), std::string::npos);
  EXPECT_EQ(PgnSite(), "Ostrel ICS");
}

TEST(BoardModel, BaseHooksDescribeTheRecord) {
  // A bare model holds a standard-start record with no players, clocks or moves, and refuses user
  // moves.
  TBoardModel model;
  EXPECT_EQ(model.Game.StartFen, StandardFen);
  EXPECT_FALSE(model.CanUserMove());
  EXPECT_EQ(model.PlayerName(TSide::White), "White");
  EXPECT_EQ(model.PlayerName(TSide::Black), "Black");
  EXPECT_EQ(model.Title(), "");
  EXPECT_FALSE(model.HasClocks());
  EXPECT_EQ(model.ClockMs(TSide::White), 0);
  EXPECT_FALSE(model.LowTime(TSide::Black));
  EXPECT_EQ(model.MoveNote(0), "");
  EXPECT_FALSE(model.IsOver());
  EXPECT_EQ(model.ResultCode(), "*");
  EXPECT_EQ(model.ResultText(), "");

  // Because CanUserMove is false, SubmitMove leaves the record untouched.
  model.SubmitMove(LegalMove(model.Game.Pos, "e2e4"), false);
  EXPECT_EQ(model.Game.PlyCount, 0);

  // Moves played straight into model.Game change IsOver and the result, which are read from the
  // record.
  Play(model.Game, "f3 e5 g4 Qh4#");
  EXPECT_TRUE(model.IsOver());
  EXPECT_EQ(model.ResultCode(), "0-1");
  EXPECT_EQ(model.ResultText(), "Black mates");
}

TEST(BoardModel, SetMessageNotifiesWhenAttached) {
  TBoardModel model;
  // Before OnMessage is attached the text is only stored. Afterwards each call stores it and also
  // passes the text and alert flag to the callback.
  model.SetMessage("quiet", false);
  EXPECT_EQ(model.Message, "quiet");
  std::vector<std::pair<std::string, bool>> seen;
  model.OnMessage = [&seen](const std::string &text, bool alert) {
    seen.emplace_back(text, alert);
  };
  model.SetMessage("Not your move", true);
  EXPECT_EQ(model.Message, "Not your move");
  EXPECT_TRUE(model.MessageAlert);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(std::string("Not your move"), true));
}

TEST(BoardModel, IsWhitePlyFollowsTheStartingSide) {
  TBoardModel model;
  // Ply parity follows the starting side, so from a Black start ply 0 is Black's.
  EXPECT_TRUE(model.IsWhitePly(0));
  EXPECT_FALSE(model.IsWhitePly(1));
  NewGame(model.Game, "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_FALSE(model.IsWhitePly(0));
  EXPECT_TRUE(model.IsWhitePly(1));
}

} // namespace

TEST(BoardModel, SteppingShowsEarlierPositionsAndFollowsOnlyAtTheEnd) {
  TBoardModel model;
  Play(model.Game, "e4 e5 Nf3 Nc6");
  const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  const struct {
    int StepTo;
    int Shown;
    bool Back;
  } steps[] = {{1, 1, true}, {0, 0, true}, {-5, 0, true}, {4, 4, false}, {99, 4, false}};
  for (const auto &s : steps) {
    model.StepTo(s.StepTo);
    EXPECT_EQ(model.ShownPlies(), s.Shown) << s.StepTo;
    EXPECT_EQ(model.SteppedBack(), s.Back) << s.StepTo;
  }
  model.StepTo(1);
  EXPECT_EQ(PositionToFen(model.ShownPosition()), afterE4);
  // While stepped back, a new move leaves the shown ply where it was. Only a model shown at the
  // last ply follows new moves.
  Play(model.Game, "Bb5");
  EXPECT_EQ(model.ShownPlies(), 1) << "a new move leaves an earlier position shown";
  model.StepTo(model.Game.PlyCount);
  Play(model.Game, "a6");
  EXPECT_EQ(model.ShownPlies(), 6) << "at the last move the board follows";
  EXPECT_EQ(PositionToFen(model.ShownPosition()), PositionToFen(model.Game.Pos));

  model.StepTo(3);
  // NewGame drops the old step, so the restarted record is shown at its end.
  NewGame(model.Game, StandardFen);
  EXPECT_EQ(model.ShownPlies(), 0) << "a restarted record shows its end";
  Play(model.Game, "d4 d5 c4 c5");
  EXPECT_FALSE(model.SteppedBack()) << "and follows it, not the old step";
}

TEST(Game, MaterialBalanceCountsPawnsOfWhiteLessBlack) {
  const struct {
    std::string Fen;
    int Balance;
  } cases[] = {
      {StandardFen, 0},
      {"rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 1},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9},
      {"r3k3/8/8/8/8/8/8/2B1K1N1 w - - 0 1", 1},
      {"3qk3/pp6/8/8/8/8/8/4K2R w - - 0 1", -6},
  };
  for (const auto &c : cases) {
    TPosition pos;
    ASSERT_TRUE(ParseFen(c.Fen, pos)) << c.Fen;
    EXPECT_EQ(MaterialBalance(pos), c.Balance) << c.Fen;
  }
}
