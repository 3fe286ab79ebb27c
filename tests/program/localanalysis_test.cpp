// The user's engine on a shown position: its lines in the pane's form, the
// evaluation from White's side, the position followed, and when it may run.

#include "chess/fen.h"
#include "program/localanalysis.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Parses the FEN and records a failed parse as a non-fatal expectation that prints the FEN, then
// returns whatever ParseFen left in the position, so a bad FEN fails the test without stopping it.
TPosition PositionOf(const std::string &fen) {
  TPosition pos;
  EXPECT_TRUE(ParseFen(fen, pos)) << fen;
  return pos;
}

// The refusal for playing is checked first, so playing with the engine account still gets the
// playing message; an empty string means analysis may run.
TEST(LocalAnalysis, RefusedWhilePlayingOrWhileTheEnginePlaysTheAccount) {
  const struct {
    bool Playing, EngineAccount;
    const char *Refusal;
  } cases[] = {
      {false, false, ""},
      {true, false, "No analysis while you play: FICS forbids engine help in your own game"},
      {true, true, "No analysis while you play: FICS forbids engine help in your own game"},
      {false, true, "No analysis while the engine plays the account"},
  };
  // Both flags are streamed so that a failure shows which row of the table broke.
  for (const auto &c : cases)
    EXPECT_EQ(AnalysisRefusal(c.Playing, c.EngineAccount), c.Refusal)
        << c.Playing << c.EngineAccount;
}

// Two depths of a fake engine are expected per position, each giving one pane line and one
// evaluation.
TEST(LocalAnalysis, EachNewDepthReachesTheLineWithWhitesScore) {
  const struct {
    const char *Fen;
    std::vector<std::string> Lines;
    std::vector<int> Evaluations;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       {"T: 0.0s  D: 1  S: +0.12  nps: 1000  e4", "T: 0.0s  D: 2  S: +0.15  nps: 2000  e4 e5"},
       {12, 15}},
      // The engine's score is its own side's: Black to move turns it round,
      // and moves that are not legal here are left out of the line.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
       {"T: 0.0s  D: 1  S: -0.12  nps: 1000  -", "T: 0.0s  D: 2  S: -0.15  nps: 2000  -"},
       {-12, -15}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    std::vector<int> evaluations;
    // The line callback gets the pane text and ignores its second argument. The evaluation
    // callback gets hundredths of a pawn from White's side. In the first case S: +0.12 becomes 12.
    // In the second, Black is to move, so the engine's own score is turned round, and -0.12
    // becomes -12.
    TLocalAnalysis analysis(
        [&](const std::string &text, const std::string &) { lines.push_back(text); },
        [&](int32_t value) { evaluations.push_back(value); }, {});
    std::string error;
    // A failed Start fills error, which the assertion prints.
    ASSERT_TRUE(analysis.Start(OSTREL_FAKE_ENGINE, PositionOf(c.Fen), error)) << error;
    EXPECT_EQ(analysis.EngineName(), "Fake Engine 1.0");
    // Poll is called between checks because the engine's output reaches the callbacks only through
    // it. WaitUntil returns false if two lines never arrive.
    EXPECT_TRUE(
        testsupport::WaitUntil([&] { return lines.size() >= 2; }, [&] { analysis.Poll(); }));
    EXPECT_EQ(lines, c.Lines) << c.Fen;
    EXPECT_EQ(evaluations, c.Evaluations) << c.Fen;
    analysis.Stop();
    EXPECT_FALSE(analysis.Running());
  }
}

TEST(LocalAnalysis, FollowsANewPositionOnlyAndAMissingEngineIsNamed) {
  int lines = 0;
  // Only pane lines are counted, so the evaluation callback and the last argument are left empty.
  TLocalAnalysis analysis([&](const std::string &, const std::string &) { ++lines; }, {}, {});
  std::string error;
  const TPosition start = PositionOf(StandardFen);
  ASSERT_TRUE(analysis.Start(OSTREL_FAKE_ENGINE, start, error)) << error;
  ASSERT_TRUE(testsupport::WaitUntil([&] { return lines == 2; }, [&] { analysis.Poll(); }));
  // Following the position already being searched must not restart. Otherwise its two extra lines
  // would push the count past 4, and the wait for exactly 4 would fail.
  analysis.Follow(start);
  analysis.Follow(PositionOf("rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return lines == 4; }, [&] { analysis.Poll(); }))
      << "the same position again starts no search";
  analysis.Stop();

  // A path with no engine behind it must fail at once, name itself in the error and leave nothing
  // running.
  EXPECT_FALSE(analysis.Start("/nonexistent/engine", start, error));
  EXPECT_NE(error.find("/nonexistent/engine"), std::string::npos) << error;
  EXPECT_FALSE(analysis.Running());
}

} // namespace
