/*
 * Checks ParseMoveList on whole answers to "moves": both wordings, a game set up with Black to
 * move, and broken answers that must be refused without touching the result. It also checks
 * OpensMoveList and ClosesMoveList, which recognize the first and last lines of such an answer.
 * Described turns the parsed moves into one "san/time" string, so each case fits on one line.
 */
#include "ics/movelist.h"

#include <gtest/gtest.h>

namespace {

struct TListCase {
  const char *Name;
  std::vector<std::string> Lines;
  // Whether ParseMoveList should accept the lines.
  bool Reads;
  // -1 where the answer has no "Movelist for game" heading to take a number from, as with the
  // original code.
  int GameNo;
  std::string Moves; // "san/time" joined by blanks
  std::string Ending;
  // Whether the answer carries a style 12 start board, which means the game did not start from the
  // standard position.
  bool HasStart;
};

// For example, "e4/0:00.000 e5/0:00.000"; a move without a time gives "e4/".
std::string Described(const TMoveListAnswer &answer) {
  std::string out;
  for (const TListedMove &move : answer.Moves)
    out += (out.empty() ? "" : " ") + move.San + "/" + move.Time;
  return out;
}

// FICS proper's heading, which names game 12, uses millisecond times in the rows.
const std::vector<std::string> ProperHead = {
    "",
    "Movelist for game 12:",
    "",
    "Anna (1500) vs. Bob (1612) --- Thu Dec 17, 07:58 PST 2026",
    "Unrated blitz match, initial time: 5 minutes, increment: 0 seconds.",
    "",
    "Move  Anna                    Bob",
    "----  ---------------------   ---------------------"};

// The original code's heading has no game number line, and its rows give whole seconds.
const std::vector<std::string> OriginalHead = {
    "",
    "Anna (UNR) vs. Bob (UNR) --- Thu Dec 17, 07:58 UTC 2026",
    "Unrated blitz match, initial time: 3 minutes, increment: 0 seconds.",
    "",
    "Move  Anna               Bob                ",
    "----  ----------------   ----------------"};

// head is taken by value, so the shared heading constants are never changed.
std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string> &rows) {
  head.insert(head.end(), rows.begin(), rows.end());
  return head;
}

TEST(MoveList, ReadsBothWordingsAndRefusesBrokenAnswers) {
  // Black to move at move 7; the third case expects it back as "7k/8/8/8/8/8/P7/K7 b - - 0 7".
  const std::string setupBoard = "<12> -------k -------- -------- -------- -------- -------- "
                                 "P------- K------- B -1 0 0 0 0 0 12 Anna Bob 0 3 0 1 1 "
                                 "180000 180000 7 none (0:00.000) none 0 0 0";
  // Every refused case drops one part the parser requires: the closing line, a well-formed row,
  // the rule under the column heads, the players' line, or a readable start board.
  const TListCase cases[] = {
      {"FICS proper, checks, castling, promotion, a last row with one move",
       With(ProperHead, {"  1.  e4      (0:00.000)      e5      (0:00.000)",
                         "  2.  Bc4     (0:01.617)      Nf6     (0:02.220)",
                         "  3.  Bxf7+   (0:00.442)      Kxf7    (0:54.807)",
                         "  4.  O-O     (0:01.000)      d5      (0:00.300)",
                         "  5.  exd8=Q+ (0:03.000)", "      {Still in progress} *"}),
       true, 12,
       "e4/0:00.000 e5/0:00.000 Bc4/0:01.617 Nf6/0:02.220 Bxf7+/0:00.442 Kxf7/0:54.807 "
       "O-O/0:01.000 d5/0:00.300 exd8=Q+/0:03.000",
       "Still in progress", false},
      {"the original code: no heading, whole seconds, long castling, a finished game",
       With(OriginalHead,
            {"  1.  d4      (0:00)     d5      (0:00)     ",
             "  2.  Qd3     (0:01)     O-O-O   (0:06)     ", "      {White resigns} 0-1"}),
       true, -1, "d4/0:00 d5/0:00 Qd3/0:01 O-O-O/0:06", "White resigns", false},
      {"a game set up with Black to move shows its start board and \"...\"",
       With({"", "Anna (UNR) vs. Bob (UNR) --- Thu Dec 17, 07:58 UTC 2026",
             "Unrated blitz match, initial time: 3 minutes, increment: 0 seconds.", "", setupBoard,
             "", "Move  Anna               Bob", "----  ----------------   ----------------"},
            {"  1.  ...                Kg8     (0:00)     ", "  2.  a8=Q+   (0:01)     ",
             "      {Still in progress} *"}),
       true, -1, "Kg8/0:00 a8=Q+/0:01", "Still in progress", true},
      {"no moves yet", With(ProperHead, {"      {Still in progress} *"}), true, 12, "",
       "Still in progress", false},
      {"rows without times", With(OriginalHead, {"  1.  e4 e5", "      {Still in progress} *"}),
       true, -1, "e4/ e5/", "Still in progress", false},
      {"cut off before its closing line", With(ProperHead, {"  1.  e4      (0:00.000)"}), false, 0,
       "", "", false},
      {"garbled row", With(ProperHead, {"  1.  e4 (0:00) (0:01)", "      {Still in progress} *"}),
       false, 0, "", "", false},
      {"three moves in a row", With(ProperHead, {"  1.  e4 e5 Nf3", "      {Still in progress} *"}),
       false, 0, "", "", false},
      {"row without its number", With(ProperHead, {"e4 (0:00)", "      {Still in progress} *"}),
       false, 0, "", "", false},
      {"no rule under the column heads",
       {"Anna (1500) vs. Bob (1612) --- date", "Move  Anna  Bob", "  1.  e4 (0:00)",
        "      {Still in progress} *"},
       false,
       0,
       "",
       "",
       false},
      {"no players' line",
       {"Move  Anna  Bob", "----  ----", "      {Still in progress} *"},
       false,
       0,
       "",
       "",
       false},
      {"a bad start board",
       {"Anna (UNR) vs. Bob (UNR) --- date", "<12> rubbish", "Move  Anna  Bob", "----  ----",
        "      {Still in progress} *"},
       false,
       0,
       "",
       "",
       false},
      {"nothing", {}, false, 0, "", "", false},
  };
  for (const TListCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TMoveListAnswer answer;
    // A sentinel, so a refused answer can be seen to leave the result untouched.
    answer.White = "untouched";
    ASSERT_EQ(ParseMoveList(c.Lines, answer), c.Reads);
    if (!c.Reads) {
      EXPECT_EQ(answer.White, "untouched") << "a refused answer leaves the result alone";
      continue;
    }
    EXPECT_EQ(answer.GameNo, c.GameNo);
    EXPECT_EQ(answer.White, "Anna");
    EXPECT_EQ(answer.Black, "Bob");
    EXPECT_EQ(Described(answer), c.Moves);
    EXPECT_EQ(answer.Ending, c.Ending);
    EXPECT_EQ(answer.HasStart, c.HasStart);
    if (c.HasStart) {
      EXPECT_EQ(Style12ToFen(answer.Start), "7k/8/8/8/8/8/P7/K7 b - - 0 7");
    }
  }
}

// A list opens only with the heading for game 12, or with a full players' line naming Anna, then
// Bob, then "---". It closes on any line that holds a closed brace followed by a result.
TEST(MoveList, TellsItsOpeningAndClosingLines) {
  const struct {
    const char *Line;
    bool Opens;
    bool Closes;
  } cases[] = {
      {"Movelist for game 12:", true, false},
      {"Movelist for game 13:", false, false},
      {"Movelist for game twelve:", false, false},
      {"Anna (1500) vs. Bob (UNR) --- Thu Dec 17, 07:58 UTC 2026", true, false},
      {"Bob (1500) vs. Anna (UNR) --- Thu Dec 17, 07:58 UTC 2026", false, false},
      {"Anna (1500) vs. Bob (UNR)", false, false},
      {"Anna tells you: hello", false, false},
      {"      {Still in progress} *", false, true},
      {"{Game 12 (Anna vs. Bob) Bob resigns} 1-0", false, true},
      {"{unclosed", false, false},
      {"", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(OpensMoveList(c.Line, 12, "Anna", "Bob"), c.Opens);
    EXPECT_EQ(ClosesMoveList(c.Line), c.Closes);
  }
}

} // namespace
