/*
 * Checks the pieces that read engine analysis sent as chat text: word classifiers, the move
 * cleaner, the score formatter, ParseAnalysis, PvToSan and FormatAnalysis. GameAfter builds the
 * position a message is read against by playing SAN moves from the standard start. The parser and
 * PV tests depend on it, because a PV is only accepted as far as its moves are legal there. Each
 * table row pairs one input with its exact expected output, so any change to a formatting rule
 * shows up as a string mismatch labelled with the input.
 */
#include "chess/fen.h"
#include "chess/notation.h"
#include "ics/analysis.h"
#include "ics/session.h"

#include <gtest/gtest.h>

namespace {

using namespace analysiswords;

// Plays each text from StandardFen in order. A move that fails to parse is reported with its text
// by EXPECT_TRUE, which does not stop the test.
TGame GameAfter(const std::vector<std::string> &moves) {
  TGame game;
  NewGame(game, StandardFen);
  for (const std::string &text : moves) {
    TMove m;
    EXPECT_TRUE(ParseMove(game.Pos, text, m)) << text;
    PlayMove(game, m);
  }
  return game;
}

// Every word is checked against all five predicates, so each row gives the full verdict. "35" is
// digits, decimal and count but not a score, while "1.5" is decimal, count and score but not
// digits. A bare integer is therefore never taken as a score by IsScoreToken, and an 8-character
// limit keeps "Ke2e4e5e6" from being a move.
TEST(AnalysisWords, Tests) {
  struct TCase {
    const char *Word;
    // One expected result per predicate, in the order the loop below checks them.
    bool Digits, Decimal, Count, Score, Move;
  };
  const TCase cases[] = {
      {"35", true, true, true, false, false},
      {"", false, false, false, false, false},
      {"1.5", false, true, true, true, false},
      {".5", false, true, true, true, false},
      {"1.", false, false, false, false, false},
      {"1.2.3", false, false, false, false, false},
      {"1.2M", false, false, true, false, false},
      {"950k", false, false, true, false, false},
      {"k", false, false, false, false, false},
      {"+0.35", false, false, false, true, false},
      {"-1.20", false, false, false, true, false},
      {"#5", false, false, false, true, false},
      {"M-3", false, false, false, true, false},
      {"+M2", false, false, false, true, false},
      {"#", false, false, false, false, false},
      {"e4", false, false, false, false, true},
      {"Nf3", false, false, false, false, true},
      {"exd8=Q+", false, false, false, false, true},
      {"e2e4", false, false, false, false, true},
      {"O-O-O", false, false, false, false, true},
      {"0-0", false, false, false, false, true},
      {"Nxf7#", false, false, false, false, true},
      {"score", false, false, false, false, false},
      {"h9", false, false, false, false, false},
      {"Ke2e4e5e6", false, false, false, false, false}, // longer than 8
      {"Pe4", false, false, false, false, false},       // "P" is no move letter
  };
  for (const TCase &c : cases) {
    // Labels every failure in this iteration with the word, since the five checks do not print it
    // themselves.
    SCOPED_TRACE(c.Word);
    EXPECT_EQ(IsDigits(c.Word), c.Digits);
    EXPECT_EQ(IsDecimal(c.Word), c.Decimal);
    EXPECT_EQ(IsCount(c.Word), c.Count);
    EXPECT_EQ(IsScoreToken(c.Word), c.Score);
    EXPECT_EQ(LooksLikeMove(c.Word), c.Move);
  }
}

// CleanMove drops move numbers, leading dots and "!"/"?" marks. It returns "" when nothing
// move-like is left, as for "12.", "23" and "1.2", while check signs such as "O-O+" survive.
TEST(AnalysisWords, CleanMoveAndFormatScore) {
  const std::pair<const char *, const char *> moves[] = {
      {"1.e4", "e4"},   {"12...Nf6", "Nf6"}, {"...e5", "e5"},  {"Nf3!?", "Nf3"},
      {"e4!!", "e4"},   {"12.", ""},         {"23", ""},       {"1.2", ""},
      {"e2e4", "e2e4"}, {"?", ""},           {"O-O+", "O-O+"}, {"3.O-O", "O-O"},
  };
  for (const auto &[word, clean] : moves)
    EXPECT_EQ(CleanMove(word), clean) << word;

  // Plain integers are taken as centipawns and gain a sign: "-120" becomes -1.20 and "7" becomes
  // +0.07. Words with a point keep their digits and only gain "+", so ".5" gives "+.5". Anything
  // else comes back unchanged, including "#5", "cp", "" and an 11-digit number. "2147483647" shows
  // the largest 32-bit value still converts.
  const std::pair<const char *, const char *> scores[] = {
      {"35", "+0.35"},
      {"-120", "-1.20"},
      {"0", "+0.00"},
      {"+7", "+0.07"},
      {"-5", "-0.05"},
      {"1234", "+12.34"},
      {"0.35", "+0.35"},
      {".5", "+.5"},
      {"-1.20", "-1.20"},
      {"#5", "#5"},
      {"cp", "cp"},
      {"-", "-"},
      {"", ""},
      {"12345678901", "12345678901"}, // too long for centipawns: no score
      {"2147483647", "+21474836.47"},
  };
  for (const auto &[word, formatted] : scores)
    EXPECT_EQ(FormatScore(word), formatted) << word;
}

// Many engine styles must reduce to the same five-field line. An empty Line and Score means the
// message was rejected: a score with no depth or PV, a PV with no score, or a score too long to
// read. Times after "time" without a point are milliseconds (1532 gives 1.5s). Node rates are
// shortened ("1234567" gives 1.2M, "12345nps" gives 12k), and a PV is cut at its first illegal
// move (Qxf7).
TEST(ParseAnalysis, WhisperedFormats) {
  struct TCase {
    const char *Message;
    std::vector<std::string> Played; // the game's moves before the message
    const char *Line;                // empty: not analysis
    const char *Score;
  };
  const TCase cases[] = {
      {"depth 20 score +0.35 time 12.5 nodes 1.2M pv e4 e5 Nf3",
       {},
       "T: 12.5s  D: 20  S: +0.35  nps: -  e4 e5 Nf3",
       "+0.35"},
      {"d20 +0.35/20 12.5s 1234knps 1.e4 e5 2.Nf3",
       {},
       "T: 12.5s  D: 20  S: +0.35  nps: 1234k  e4 e5 Nf3",
       "+0.35"},
      {"score cp 35 depth 20 time 1532 nps 950 pv e2e4 e7e5",
       {},
       "T: 1.5s  D: 20  S: +0.35  nps: 950  e4 e5",
       "+0.35"},
      {"info depth 5 score mate 3 pv e4", {}, "T: -  D: 5  S: +M3  nps: -  e4", "+M3"},
      {"depth 7 mate -2 pv d4", {}, "T: -  D: 7  S: -M2  nps: -  d4", "-M2"},
      {"+0.35 good for white", {}, "", ""},
      {"multipv 1 score cp 20 depth 9 pv e4 e5",
       {},
       "T: -  D: 9  S: +0.20  nps: -  e4 e5",
       "+0.20"},
      {"score 0.3 pv: e4", {}, "T: -  D: -  S: +0.3  nps: -  e4", "+0.3"},
      {"score 0.3 PV=e4", {}, "T: -  D: -  S: +0.3  nps: -  e4", "+0.3"},
      // Formats of other engines and computer accounts.
      {"d=14 +0.23 (5.3s) 1. e4 e5 2. Nf3",
       {},
       "T: 5.3s  D: 14  S: +0.23  nps: -  e4 e5 Nf3",
       "+0.23"},
      {"info depth 18 seldepth 24 multipv 1 score cp -15 nodes 2345678 nps 1234567 hashfull 300 "
       "tbhits 0 time 1900 pv e2e4 c7c5 g1f3",
       {},
       "T: 1.9s  D: 18  S: -0.15  nps: 1.2M  e4 c5 Nf3",
       "-0.15"},
      {"info depth 30 score mate -4 time 2500 pv e2e4",
       {},
       "T: 2.5s  D: 30  S: -M4  nps: -  e4",
       "-M4"},
      {"depth=22 eval=-1.05 nps=3.4M pv=Nf3 d5",
       {},
       "T: -  D: 22  S: -1.05  nps: 3.4M  Nf3 d5",
       "-1.05"},
      {"Eval: 0.12 Depth: 16 Time: 3.2s PV: e4 e5",
       {},
       "T: 3.2s  D: 16  S: +0.12  nps: -  e4 e5",
       "+0.12"},
      {"20 ply, score -0.50, 45.2 sec, 2500 knps, pv d4 d5 c4",
       {},
       "T: 45.2s  D: 20  S: -0.50  nps: 2500k  d4 d5 c4",
       "-0.50"},
      {"depth 9 #3 pv e4", {}, "T: -  D: 9  S: #3  nps: -  e4", "#3"},
      {"+0.35/20 1.2M nodes 800k nps 1.e4", {}, "T: -  D: 20  S: +0.35  nps: 800k  e4", "+0.35"},
      {"depth 8 score 15 12345nps pv d4", {}, "T: -  D: 8  S: +0.15  nps: 12k  d4", "+0.15"},
      {"depth 6 score -30 950nps 4.25 seconds pv d4",
       {},
       "T: 4.25s  D: 6  S: -0.30  nps: 950  d4",
       "-0.30"},
      // Black to move after 1. e4: numbers and marks go, the reply reads on.
      {"depth 15 score -0.20 pv 1...c5 2.Nf3!? d6",
       {"e4"},
       "T: -  D: 15  S: -0.20  nps: -  c5 Nf3 d6",
       "-0.20"},
      // Sent just before the move arrived: read from the position before it.
      {"depth 12 score 0.40 pv e2e4 e7e5 g1f3",
       {"e4"},
       "T: -  D: 12  S: +0.40  nps: -  e4 e5 Nf3",
       "+0.40"},
      {"depth 10 score 0.10 pv e4 e5 Qxf7 Nc6",
       {},
       "T: -  D: 10  S: +0.10  nps: -  e4 e5",
       "+0.10"},
      {"depth 10 score +0.1 pv Ke2 e4", {}, "T: -  D: 10  S: +0.1  nps: -  Ke2 e4", "+0.1"},
      {"12 +34 567 1234567 e2e4 e7e5", {}, "", ""}, // no score word it can read
      {"depth 5 score 12345678901 pv e4", {}, "", ""},
      {"depth 20 pv e4 e5", {}, "", ""},
      {"gg wp", {}, "", ""},
      {"", {}, "", ""},
  };
  // Each row reads its message against a fresh game built from Played, and compares both the
  // formatted line and the bare score.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Message);
    const TAnalysis analysis = ParseAnalysis(GameAfter(c.Played), c.Message);
    EXPECT_EQ(analysis.Line, c.Line);
    EXPECT_EQ(analysis.Score, c.Score);
  }
}

// The expected results show that the PV may start either from the current position or from the one
// before the last move, and that the start which reads more moves wins. "e4 e5" after 1.e4 is read
// from before e4. A PV unreadable from either start comes back trimmed as written, and reading
// stops at the first illegal word.
TEST(PvToSan, PicksTheStartThatReadsMore) {
  struct TCase {
    std::vector<std::string> Played;
    const char *Pv;
    const char *San;
  };
  const TCase cases[] = {
      {{}, "e2e4 e7e5 g1f3", "e4 e5 Nf3"},
      {{"e4"}, "e5 Nf3", "e5 Nf3"}, // from the current position
      {{"e4"}, "e4 e5", "e4 e5"},   // from the position before the last move
      {{}, "  Qh5 e4  ", "Qh5 e4"}, // unreadable from the start: as written, trimmed
      {{}, "e4 Qh5 e5", "e4"},      // cut at the first illegal word
      {{}, "1. e4 1... e5 2. Nf3", "e4 e5 Nf3"},
      {{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}, "Ba4 Nf6 O-O", "Ba4 Nf6 O-O"},
      {{}, "", ""},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(PvToSan(GameAfter(c.Played), c.Pv), c.San) << c.Pv;
}

// Each empty part becomes "-". The parts always appear in the order T, D, S, nps, line, separated
// by two spaces.
TEST(FormatAnalysis, WritesDashesForEmptyParts) {
  EXPECT_EQ(FormatAnalysis("", "", "", "", ""), "T: -  D: -  S: -  nps: -  -");
  EXPECT_EQ(FormatAnalysis("1.0s", "12", "+0.10", "2.0M", "e4 e5"),
            "T: 1.0s  D: 12  S: +0.10  nps: 2.0M  e4 e5");
}

} // namespace
