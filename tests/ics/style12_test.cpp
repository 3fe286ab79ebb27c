/*
 * Checks that ParseStyle12 turns a style 12 board line into a TStyle12, and that Style12ToFen and
 * ParseClock derive the right values from it. Lines come from fakefics::TBoardLine, whose ToLine
 * writes each field as a space-separated token. A test therefore sets only the fields it cares
 * about, and the rest keep the board line's defaults. The cases cover the token counts the parser
 * accepts, the defaults taken when a token is not a number, castling and en passant in the FEN,
 * and clock texts.
 */
#include "base/text.h"
#include "demo/fakefics.h"
#include "ics/classify.h"
#include "ics/style12.h"

#include <gtest/gtest.h>

namespace {

using fakefics::TBoardLine;

TEST(ParseStyle12, ReadsEveryField) {
  TBoardLine board;
  board.Ranks[4] = "----P---";
  board.Ranks[6] = "PPPP-PPP";
  board.ToMove = 'B';
  board.DoublePawn = 4;
  board.GameNo = 117;
  board.White = "Anna";
  board.Black = "Bob";
  board.Relation = -1;
  board.InitialMinutes = 5;
  board.IncrementSeconds = 2;
  board.WhiteMs = -1500;
  board.BlackMs = 300000;
  board.VerboseMove = "P/e2-e4";
  board.TimeTaken = "(0:02.153)";
  board.PrettyMove = "e4";
  board.Flip = true;
  board.ClockTicking = true;
  board.Lag = 250;
  TStyle12 r;
  ASSERT_TRUE(ParseStyle12(board.ToLine(), r));
  EXPECT_EQ(r.Ranks[4], "----P---");
  EXPECT_EQ(r.ToMove, TSide::Black);
  EXPECT_EQ(r.DoublePawn, 4);
  // Castling is never set on the board line, so 15 is what its default reads as; the FEN below
  // shows it as KQkq.
  EXPECT_EQ(r.Castling, 15);
  EXPECT_EQ(r.GameNo, 117);
  EXPECT_EQ(r.White, "Anna");
  EXPECT_EQ(r.Black, "Bob");
  EXPECT_EQ(r.Relation, -1);
  EXPECT_EQ(r.InitialTime, 5);
  EXPECT_EQ(r.Increment, 2);
  EXPECT_EQ(r.WhiteTime, -1500);
  EXPECT_EQ(r.BlackTime, 300000);
  EXPECT_EQ(r.MoveNo, 1);
  EXPECT_EQ(r.VerboseMove, "P/e2-e4");
  // The parser strips the parentheses around the time taken.
  EXPECT_EQ(r.TimeTaken, "0:02.153");
  EXPECT_EQ(r.PrettyMove, "e4");
  EXPECT_TRUE(r.Flip);
  EXPECT_TRUE(r.ClockTicking);
  EXPECT_EQ(r.Lag, 250);
  // Ranks[0] is Black's back rank, so the pawn on Ranks[4] lands on e4. DoublePawn 4 is the e
  // file, and with Black to move the en passant square is e3.
  EXPECT_EQ(Style12ToFen(r), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
}

TEST(ParseStyle12, TokenCountsAndOddTokens) {
  struct TCase {
    const char *Name;
    std::string Line;
    bool Ok;
    bool ClockTicking;
    int Lag;
  };
  // Builds a line from a default board changed only by the given function.
  auto with = [](auto change) {
    TBoardLine board;
    change(board);
    return board.ToLine();
  };
  const std::string full = TBoardLine().ToLine();
  // Cutting the last token leaves 32 tokens with lag read as 0. With OldServer the line has 31
  // tokens, and ClockTicking comes from the relation: ticking for 1, -1 and 0, stopped for 2 and
  // -3. Thirty tokens are refused, as is any rank that is not exactly eight characters, or a first
  // token other than <12>.
  const TCase cases[] = {
      {"33 tokens: lag read", with([](TBoardLine &b) {
         b.Lag = 77;
         b.ClockTicking = true;
       }),
       true, true, 77},
      {"32 tokens: lag 0", full.substr(0, full.rfind(' ')), true, false, 0},
      {"31 tokens, played game", with([](TBoardLine &b) {
         b.OldServer = true;
         b.Relation = 1;
       }),
       true, true, 0},
      {"31 tokens, opponent to move", with([](TBoardLine &b) {
         b.OldServer = true;
         b.Relation = -1;
       }),
       true, true, 0},
      {"31 tokens, observed", with([](TBoardLine &b) {
         b.OldServer = true;
         b.Relation = 0;
       }),
       true, true, 0},
      {"31 tokens, examined", with([](TBoardLine &b) {
         b.OldServer = true;
         b.Relation = 2;
       }),
       true, false, 0},
      {"31 tokens, isolated position", with([](TBoardLine &b) {
         b.OldServer = true;
         b.Relation = -3;
       }),
       true, false, 0},
      {"30 tokens", full.substr(0, full.rfind(" 0 0 0")), false, false, 0},
      {"short rank", with([](TBoardLine &b) { b.Ranks[3] = "-------"; }), false, false, 0},
      {"long rank", with([](TBoardLine &b) { b.Ranks[7] = "RNBQKBNRR"; }), false, false, 0},
      {"wrong first token", "<13>" + full.substr(4), false, false, 0},
  };
  for (const TCase &c : cases) {
    TStyle12 r;
    EXPECT_EQ(ParseStyle12(c.Line, r), c.Ok) << c.Name;
    // Fields of a refused line are not checked.
    if (!c.Ok)
      continue;
    EXPECT_EQ(r.ClockTicking, c.ClockTicking) << c.Name;
    EXPECT_EQ(r.Lag, c.Lag) << c.Name;
  }
}

TEST(ParseStyle12, NumbersThatAreNotNumbersTakeTheirDefaults) {
  TBoardLine board;
  // A bare "()" is kept as it is, as checked below, unlike the parenthesised time in the first
  // test.
  board.TimeTaken = "()";
  std::string line = board.ToLine();
  // Splits the line into words, swaps one and joins them again with single blanks, so index 0 is
  // the <12> token.
  auto replaceToken = [&line](int index, const std::string &value) {
    std::vector<std::string> words = SplitWords(line);
    words[static_cast<size_t>(index)] = value;
    line.clear();
    for (const std::string &word : words)
      line += (line.empty() ? "" : " ") + word;
  };
  replaceToken(10, "x");                    // double pawn
  replaceToken(16, "99999999999");          // game number past 32 bits
  replaceToken(24, "99999999999999999999"); // time past 64 bits
  replaceToken(25, "-9223372036854775808"); // the lowest 64-bit value
  replaceToken(26, "?");                    // move number
  replaceToken(32, "2147483648");           // lag past 32 bits
  TStyle12 r;
  ASSERT_TRUE(ParseStyle12(line, r));
  // Each bad number takes its default: -1 for double pawn, 1 for move number, and 0 for game
  // number, time and lag. 2147483648 is one past the largest 32-bit value, while INT64_MIN itself
  // is still read.
  EXPECT_EQ(r.DoublePawn, -1);
  EXPECT_EQ(r.GameNo, 0);
  EXPECT_EQ(r.WhiteTime, 0);
  EXPECT_EQ(r.BlackTime, INT64_MIN);
  EXPECT_EQ(r.MoveNo, 1);
  EXPECT_EQ(r.Lag, 0);
  EXPECT_EQ(r.TimeTaken, "()");
  // A DoublePawn of -1 gives "-" in place of an en passant square.
  EXPECT_EQ(Style12ToFen(r), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

TEST(Style12ToFen, CastlingSideAndEnPassant) {
  TStyle12 r;
  const std::string ranks[8] = {"r---k--r", "--------", "--------", "---pP---",
                                "--------", "--------", "--------", "R---K--R"};
  for (int i = 0; i < 8; ++i)
    r.Ranks[i] = ranks[i];
  // Irreversible and MoveNo become the last two FEN fields, 3 and 20.
  r.Irreversible = 3;
  r.MoveNo = 20;
  // The castling bits, as the cases show, are 1 for K, 2 for Q, 4 for k and 8 for q, so 5 is Kk
  // and 10 is Qq. The en passant square lies behind the pawn just pushed: file 3 with White to
  // move gives d6, and file 0 with Black to move gives a3. -1 and 8, outside files 0 to 7, give
  // "-".
  const std::tuple<TSide, int, int, std::string> cases[] = {
      {TSide::White, 0, 3, "w - d6"},
      {TSide::White, 5, -1, "w Kk -"},
      {TSide::Black, 10, 0, "b Qq a3"},
      {TSide::Black, 15, 8, "b KQkq -"},
  };
  for (const auto &[toMove, castling, doublePawn, middle] : cases) {
    r.ToMove = toMove;
    r.Castling = castling;
    r.DoublePawn = doublePawn;
    EXPECT_EQ(Style12ToFen(r), "r3k2r/8/8/3pP3/8/8/8/R3K2R " + middle + " 3 20");
  }
}

TEST(ParseClock, ClockTexts) {
  // Clock texts are minutes:seconds with an optional fraction, or hours:minutes:seconds, and only
  // three fraction digits count, so 0:02.1539 is 2153. Text without a colon and the five-field
  // text give -1. A field that is not a number or overflows counts as 0, as x:05 and
  // 99999999999:00 show. The minus sign belongs to its field only: -1:30 is -60000 plus 30000.
  const std::pair<const char *, int64_t> cases[] = {
      {"1:02.5", 62500},
      {"0:02.153", 2153},
      {"1:00:05", 3605000},
      {"0:00", 0},
      {"0:02.1539", 2153},
      {"x:05", 5000},
      {"3:", 180000},
      {":", 0},
      {"5", -1},
      {"", -1},
      {"-1:30", -30000},
      {"99999999999:00", 0},
      {"2147483647:2147483647:2147483647:2147483647:00", -1},
  };
  for (auto [text, ms] : cases)
    EXPECT_EQ(ParseClock(text), ms) << text;
}

} // namespace
