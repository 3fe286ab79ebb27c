// The engine player's rules on their own: score, variation and clock texts,
// the lag estimate, whole-word handles and the answer to a challenge.

#include "bot/botrules.h"
#include "chess/fen.h"

#include <gtest/gtest.h>

namespace {

// Parses the FEN as a non-fatal check and returns the position; on a failed parse the test goes on
// with a default TPosition.
TPosition PositionOf(const std::string &fen) {
  TPosition pos;
  EXPECT_TRUE(ParseFen(fen, pos)) << fen;
  return pos;
}

// The position after 1. e4, with black to move, used for the black-to-move cases.
const std::string AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// From the cases: a match needs a neighbour on both sides that is not a lower-case letter, digit
// or underscore, and the text's ends count as boundaries. Every occurrence is tried, and an empty
// word never matches.
TEST(BotRules, ContainsWordCountsOnlyWholeHandles) {
  struct Case {
    std::string text, word;
    bool found;
  } cases[] = {
      {"tourney pairs bob vs me", "bob", true},
      {"bobby: hello", "bob", false},
      {"bob: hello", "bob", true},
      {"[bob] plays", "bob", true},
      {"(bob)", "bob", true},
      {"bob", "bob", true},
      {"bob2 and bob_x", "bob", false},
      {"bobby then bob.", "bob", true}, // the second occurrence counts
      {"bobob", "bob", false},          // overlapping tries all fail
      {"xbob bob", "bob", true},
      {"BOB", "bob", false}, // the caller lower-cases
      {"Xbob", "bob", true}, // only lower-case letters join a word
      {"anything", "", false},
      {"", "bob", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ContainsWord(c.text, c.word), c.found) << c.text << " / " << c.word;
}

// Paths up to 60 characters pass unchanged. Longer ones keep their last 57 characters behind
// "...", so this 71-character path becomes 3 + 57 = 60.
TEST(BotRules, ShortPathKeepsTheEndOfLongPaths) {
  const std::string sixty(60, 'a');
  EXPECT_EQ(ShortPath(sixty), sixty);
  const std::string longer = std::string(10, 'x') + std::string(51, 'b') + "/stockfish";
  const std::string shortened = ShortPath(longer);
  EXPECT_EQ(shortened.size(), 60u);
  EXPECT_EQ(shortened, "..." + longer.substr(longer.size() - 57));
  EXPECT_EQ(ShortPath(""), "");
}

TEST(BotRules, MoveNumberTextMarksTheSideToMove) {
  // White to move gives "N." and black to move gives "N...", N being the FEN's move number.
  EXPECT_EQ(MoveNumberText(PositionOf(StandardFen)), "1.");
  EXPECT_EQ(MoveNumberText(PositionOf(AfterE4)), "1...");
  EXPECT_EQ(MoveNumberText(PositionOf("8/8/8/8/8/8/8/K6k w - - 3 12")), "12.");
}

// Scores are centipawns shown in pawns with a sign and two decimals, so -105 gives -1.05; mate
// scores show M and the move count. The white view flips the sign only when black is to move, and
// mate 0 reads -M0. Without a score the text is empty.
TEST(BotRules, ScoreTextInTheEnginesAndWhitesView) {
  struct Case {
    bool mate;
    int score;
    bool blackToMove;
    std::string engineView, whiteView;
  } cases[] = {
      {false, 0, false, "+0.00", "+0.00"},
      {false, -105, false, "-1.05", "-1.05"},
      {false, 1240, false, "+12.40", "+12.40"},
      {false, 31, true, "+0.31", "-0.31"},
      {false, -7, true, "-0.07", "+0.07"},
      {true, 3, false, "+M3", "+M3"},
      {true, -2, false, "-M2", "-M2"},
      {true, 0, false, "-M0", "-M0"},
      {true, 4, true, "+M4", "-M4"},
      {true, -1, true, "-M1", "+M1"},
  };
  for (const Case &c : cases) {
    TUciInfo info;
    info.HasScore = true;
    info.ScoreIsMate = c.mate;
    info.Score = c.score;
    const TPosition pos = PositionOf(c.blackToMove ? AfterE4 : StandardFen);
    EXPECT_EQ(EngineScoreText(info, pos, false), c.engineView) << c.score;
    EXPECT_EQ(EngineScoreText(info, pos, true), c.whiteView) << c.score;
  }
  EXPECT_EQ(EngineScoreText(TUciInfo{}, PositionOf(StandardFen), true), "");
}

// Moves are turned into SAN until one is illegal or unreadable. The length limit is checked after
// each move, so the move that reaches it is kept. With limit 5, "Nf3" is 3 long and "Nf3 d5" is 6,
// which ends the text. With limit 7, g3 is added as well, giving 9.
TEST(BotRules, PvTextStopsAtAnIllegalMoveAndAfterTheLimit) {
  const TPosition start = PositionOf(StandardFen);
  struct Case {
    std::string pv;
    size_t limit;
    std::string text;
  } cases[] = {
      {"g1f3 d7d5 g2g3 b8c6", 150, "Nf3 d5 g3 Nc6"},
      {"e2e4 e7e5 e1e2 e8e7", 150, "e4 e5 Ke2 Ke7"},
      {"e2e4 e2e4 d7d5", 150, "e4"},        // the second e2e4 is not legal
      {"g1f3 d7d5 g2g3 b8c6", 5, "Nf3 d5"}, // "Nf3 d5" reaches 5 and ends the text
      {"g1f3 d7d5 g2g3 b8c6", 6, "Nf3 d5"},
      {"g1f3 d7d5 g2g3 b8c6", 7, "Nf3 d5 g3"},
      {"zz e2e4", 150, ""},
      {"", 150, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(EnginePvText(start, c.pv, c.limit), c.text) << c.pv << " / " << c.limit;
  EXPECT_EQ(EnginePvText(PositionOf(AfterE4), "c7c5 g1f3", 150), "c5 Nf3");
}

// From the cases: with a positive lag, the engine's own clock loses a margin (60000 becomes 56000,
// 6000 becomes 3000). Its increment loses the lag, but not below 0 (2000 becomes 1900, 50 becomes
// 0). The opponent's side is untouched. A lag of -1 or 0 leaves both sides as sent, and clocks at
// or below 0 are shown as 1.
TEST(BotRules, ClockTextTakesTheLagOffTheEnginesOwnClockOnly) {
  struct Case {
    int64_t white, black, increment;
    TSide engineSide;
    int64_t lag;
    std::string text;
  } cases[] = {
      {60000, 60000, 0, TSide::White, 100, "wtime 56000 btime 60000 winc 0 binc 0"},
      {6000, 60000, 0, TSide::White, 100, "wtime 3000 btime 60000 winc 0 binc 0"},
      {60000, 60000, 2000, TSide::Black, 100, "wtime 60000 btime 56000 winc 2000 binc 1900"},
      {60000, 60000, 50, TSide::Black, 100, "wtime 60000 btime 56000 winc 50 binc 0"},
      {60000, 6000, 2000, TSide::Black, -1, "wtime 60000 btime 6000 winc 2000 binc 2000"},
      {60000, 6000, 2000, TSide::White, 0, "wtime 60000 btime 6000 winc 2000 binc 2000"},
      {-500, 0, 0, TSide::Black, -1, "wtime 1 btime 1 winc 0 binc 0"},
      {-500, 0, 0, TSide::Black, 100, "wtime 1 btime 1 winc 0 binc 0"},
  };
  for (const Case &c : cases) {
    const TBySide<int64_t> clocks = {{c.white, c.black}};
    EXPECT_EQ(EngineClockText(clocks, c.increment, c.engineSide, c.lag), c.text) << c.text;
  }
}

// With no estimate yet (-1), the first sample is taken, clamped to 0..3000. After that the
// estimate moves a quarter of the way to the clamped sample in integer steps: 100 + (300 - 100) /
// 4 = 150, 100 + (3000 - 100) / 4 = 825, 100 + (0 - 100) / 4 = 75 and 0 + 3 / 4 = 0.
TEST(BotRules, LagEstimateStartsWithTheFirstSampleThenFollowsSlowly) {
  struct Case {
    int64_t lag, sample, next;
  } cases[] = {
      {-1, 80, 80},     {-1, 5000, 3000}, {-1, -40, 0}, {100, 300, 150},
      {100, 5000, 825}, {100, -200, 75},  {0, 3, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NextLagEstimate(c.lag, c.sample), c.next) << c.lag << " + " << c.sample;
}

// From the cases: adjourned plain chess is accepted whatever the switches, while wild/fr is
// declined even when adjourned. Type names are matched case-sensitively. A tournament opponent, or
// TOURNAMENT in the text, makes plain chess accepted and marked as a tournament game. Crazyhouse
// is declined even from a tournament opponent.
TEST(BotRules, ChallengesAcceptPlainChessByTheRulesOnly) {
  struct Case {
    std::string type, text;
    bool rated, acceptRated, acceptUnrated, tourneyOpponent;
    bool accept, tournament;
  } cases[] = {
      {"blitz", "Challenge: Bob (1500) me (1600) rated blitz 5 0.", true, true, true, false, true,
       false},
      {"blitz", "Challenge: Bob (1500) me (1600) rated blitz 5 0.", true, false, true, false, false,
       false},
      {"blitz", "Challenge: Bob (1500) me (1600) rated blitz 5 0 (adjourned).", true, false, false,
       false, true, false},
      {"lightning", "Challenge: Bob unrated lightning 1 0.", false, true, false, false, false,
       false},
      {"standard", "Challenge: Bob unrated standard 15 0.", false, false, true, false, true, false},
      {"untimed", "x", false, true, true, false, true, false},
      {"bullet", "x", true, true, true, false, true, false},
      {"crazyhouse", "Challenge: Bob unrated crazyhouse 3 0 for the Tourney.", false, true, true,
       true, false, false},
      {"wild/fr", "x (adjourned)", true, true, true, false, false, false},
      {"Blitz", "x", true, true, true, false, false, false},
      {"blitz", "x", true, false, false, true, true, true},
      {"blitz", "Issued by the TOURNAMENT manager", false, false, false, false, true, true},
  };
  for (const Case &c : cases) {
    const TChallengeAnswer answer =
        AnswerChallenge(c.type, c.text, c.rated, c.acceptRated, c.acceptUnrated, c.tourneyOpponent);
    EXPECT_EQ(answer.Accept, c.accept) << c.type << " / " << c.text;
    EXPECT_EQ(answer.Tournament, c.tournament) << c.type << " / " << c.text;
  }
}

} // namespace
