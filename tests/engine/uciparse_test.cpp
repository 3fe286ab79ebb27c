/*
 * Checks the two UCI line parsers: ParseOptionLine turning an option line into a TUciOption, and
 * ParseInfoLine filling a TUciInfo from an info line. Table-driven cases compare every field with
 * expected values, including the absent values of fields a line does not name. The rejection cases
 * show that a refused option line leaves its target untouched, while a refused info line resets
 * its target to absent values. A seeded random run and very long lines check that both parsers
 * return on any input.
 */
#include "engine/uciengine.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

using Words = std::vector<std::string>;

// One option line with the fields it must produce; vars holds the combo choices in the order the
// line lists them.
struct OptionCase {
  std::string line;
  std::string name;
  TUciOptionKind kind;
  std::string defaultValue;
  int32_t min;
  int32_t max;
  Words vars;
};

TEST(ParseOptionLine, ReadsEveryKind) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  // Runs of blanks or tabs inside a name or value collapse to one space, a missing or unknown type
  // word gives otString, and "var var x" yields an empty first choice.
  const OptionCase cases[] = {
      {"option name Hash type spin default 16 min 1 max 33554432",
       "Hash",
       otSpin,
       "16",
       1,
       33554432,
       {}},
      {"option name Clear Hash type button", "Clear Hash", otButton, "", 0, 0, {}},
      {"option name Style type combo default Normal var Solid var Normal var Risky",
       "Style",
       otCombo,
       "Normal",
       0,
       0,
       {"Solid", "Normal", "Risky"}},
      {"option name NalimovPath type string default <empty>",
       "NalimovPath",
       otString,
       "",
       0,
       0,
       {}},
      {"option name Debug Log File type string default ", "Debug Log File", otString, "", 0, 0, {}},
      {"option name Ponder type check default false", "Ponder", otCheck, "false", 0, 0, {}},
      // Multi-word values, an unknown type word, tabs between the words.
      {"option  name\tSyzygy  Path type string default C:\\tb  one",
       "Syzygy Path",
       otString,
       "C:\\tb one",
       0,
       0,
       {}},
      {"option name Bare type", "Bare", otString, "", 0, 0, {}},
      {"option name Weird type float default 0.5", "Weird", otString, "0.5", 0, 0, {}},
      {"option name Mode type combo default Two Words var One Word var Two Words",
       "Mode",
       otCombo,
       "Two Words",
       0,
       0,
       {"One Word", "Two Words"}},
      {"option name Empty type combo var var x", "Empty", otCombo, "", 0, 0, {"", "x"}},
      // Limits that are not numbers read as 0; limits beyond 32 bits are clamped.
      {"option name A type spin default 1 min one max 2x", "A", otSpin, "1", 0, 0, {}},
      {"option name B type spin min -99999999999 max 99999999999999999999999",
       "B",
       otSpin,
       "",
       small,
       big,
       {}},
      {"option name C type spin min -5 max +7", "C", otSpin, "", -5, 7, {}},
  };
  for (const OptionCase &c : cases) {
    SCOPED_TRACE(c.line);
    TUciOption option;
    ASSERT_TRUE(ParseOptionLine(c.line, option));
    EXPECT_EQ(option.Name, c.name);
    EXPECT_EQ(option.Kind, c.kind);
    EXPECT_EQ(option.Default, c.defaultValue);
    // A freshly parsed option's Value equals its Default.
    EXPECT_EQ(option.Value, c.defaultValue);
    EXPECT_EQ(option.Min, c.min);
    EXPECT_EQ(option.Max, c.max);
    EXPECT_EQ(option.Vars, c.vars);
  }
}

TEST(ParseOptionLine, RejectsLinesThatNameNoOption) {
  // A line is refused without the exact lowercase words "option", "name" and "type" and a
  // non-empty name; "option name Hash default 16 min 1" fails only for lacking "type".
  const char *lines[] = {
      "",
      "option name Hash",
      "option name type spin",
      "option Hash type spin default 1",
      "options name Hash type spin",
      "Option name Hash type spin",
      "option name Hash default 16 min 1",
      "info depth 3 score cp 5",
  };
  for (const char *line : lines) {
    TUciOption option;
    option.Name = "untouched";
    EXPECT_FALSE(ParseOptionLine(line, option)) << line;
    EXPECT_EQ(option.Name, "untouched") << line;
  }
}

TEST(ParseInfoLine, FillsTheFieldsTheLineNames) {
  TUciInfo info;
  // "upperbound" sets Bound to -1, and pv takes every remaining word.
  ASSERT_TRUE(ParseInfoLine("info depth 12 seldepth 20 multipv 1 score cp -35 upperbound nodes "
                            "812 nps 406 time 2 currmove g1f3 currmovenumber 4 pv e2e4 e7e5",
                            info));
  EXPECT_EQ(info.Depth, 12);
  EXPECT_EQ(info.SelDepth, 20);
  EXPECT_EQ(info.MultiPV, 1);
  EXPECT_TRUE(info.HasScore);
  EXPECT_FALSE(info.ScoreIsMate);
  EXPECT_EQ(info.Score, -35);
  EXPECT_EQ(info.Bound, -1);
  EXPECT_EQ(info.Nodes, 812);
  EXPECT_EQ(info.Nps, 406);
  EXPECT_EQ(info.TimeMs, 2);
  EXPECT_EQ(info.CurrMove, "g1f3");
  EXPECT_EQ(info.CurrMoveNumber, 4);
  EXPECT_EQ(info.PV, "e2e4 e7e5");
}

// The fields a case does not mention must keep their absent values.
struct InfoCase {
  // The line to parse.
  std::string line;
  // The expected result, starting from a default TUciInfo, so unnamed fields must keep their
  // absent values.
  TUciInfo expected;
};

// Builds the expected value from a default TUciInfo; the captureless lambdas in the table convert
// to this function pointer.
TUciInfo With(void (*fill)(TUciInfo &)) {
  TUciInfo info;
  fill(info);
  return info;
}

TEST(ParseInfoLine, EdgeCases) {
  // "string", "refutation" and "currline" swallow the rest of the line, so a later depth is not
  // read. Unknown words such as "hashfull" or "wdl" are skipped along with their numbers. A
  // keyword with a non-number value stays absent while later keywords are still read, and a later
  // score replaces an earlier one.
  const InfoCase cases[] = {
      {"info", {}},
      {"info depth 5 string hello world depth 9", With([](TUciInfo &i) { i.Depth = 5; })},
      {"info hashfull 500 depth 8", With([](TUciInfo &i) { i.Depth = 8; })},
      {"info score mate -3", With([](TUciInfo &i) {
         i.HasScore = i.ScoreIsMate = true;
         i.Score = -3;
       })},
      {"info depth", {}},
      {"info depth x seldepth 3", With([](TUciInfo &i) { i.SelDepth = 3; })},
      {"info multipv two depth 4", With([](TUciInfo &i) { i.Depth = 4; })},
      {"info score lowerbound cp 40 depth 3", With([](TUciInfo &i) {
         i.HasScore = true;
         i.Score = 40;
         i.Bound = 1;
         i.Depth = 3;
       })},
      {"info score cp 10 mate 2", With([](TUciInfo &i) {
         i.HasScore = i.ScoreIsMate = true;
         i.Score = 2;
       })},
      {"info score cp", {}},
      {"info score cp x depth 2", With([](TUciInfo &i) {
         i.HasScore = true;
         i.Depth = 2;
       })},
      {"info score wdl 10 20 30 depth 6", With([](TUciInfo &i) { i.Depth = 6; })},
      {"info refutation d1h5 g6h5 depth 3", {}},
      {"info currline 1 e2e4 depth 3", {}},
      {"info pv", {}},
      {"info\tpv  e2e4\t e7e5 ", With([](TUciInfo &i) { i.PV = "e2e4 e7e5"; })},
      {"info Depth 3", {}},
      // Numbers out of range are not numbers.
      {"info depth 99999999999 nodes 99999999999999999999 time -1 nps 1e6",
       With([](TUciInfo &i) { i.TimeMs = -1; })},
      {"info nodes 9223372036854775807", With([](TUciInfo &i) { i.Nodes = INT64_MAX; })},
  };
  for (const InfoCase &c : cases) {
    SCOPED_TRACE(c.line);
    TUciInfo info;
    ASSERT_TRUE(ParseInfoLine(c.line, info));
    const TUciInfo &e = c.expected;
    EXPECT_EQ(info.Depth, e.Depth);
    EXPECT_EQ(info.SelDepth, e.SelDepth);
    EXPECT_EQ(info.MultiPV, e.MultiPV);
    EXPECT_EQ(info.HasScore, e.HasScore);
    EXPECT_EQ(info.ScoreIsMate, e.ScoreIsMate);
    EXPECT_EQ(info.Score, e.Score);
    EXPECT_EQ(info.Bound, e.Bound);
    EXPECT_EQ(info.Nodes, e.Nodes);
    EXPECT_EQ(info.Nps, e.Nps);
    EXPECT_EQ(info.TimeMs, e.TimeMs);
    EXPECT_EQ(info.PV, e.PV);
    EXPECT_EQ(info.CurrMove, e.CurrMove);
    EXPECT_EQ(info.CurrMoveNumber, e.CurrMoveNumber);
  }
}

// Even a refused line resets the target: a Depth of 42 comes back as the absent value -1.
TEST(ParseInfoLine, RejectsOtherLinesWithAbsentValues) {
  for (const char *line : {"", "  ", "bestmove e2e4", "information depth 3", "Info depth 3"}) {
    TUciInfo info;
    info.Depth = 42;
    EXPECT_FALSE(ParseInfoLine(line, info)) << line;
    EXPECT_EQ(info.Depth, -1) << line;
  }
}

// Random words drawn from the keywords and junk, and lines far longer than any
// engine writes: whatever comes must be answered, never crash or hang.
TEST(UciParsers, SurviveRandomAndEnormousLines) {
  // Keywords mixed with junk: a lone dash, numbers that overflow 64 and 32 bits, a tab and
  // "<empty>".
  const char *vocabulary[] = {"info",
                              "option",
                              "name",
                              "type",
                              "default",
                              "min",
                              "max",
                              "var",
                              "spin",
                              "combo",
                              "score",
                              "cp",
                              "mate",
                              "pv",
                              "depth",
                              "nodes",
                              "lowerbound",
                              "-",
                              "99999999999999999999",
                              "-2147483649",
                              "\t",
                              "<empty>",
                              "string",
                              "x",
                              "0"};
  // A fixed seed makes any failing line reproducible.
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    // Odd rounds build info lines and even rounds option lines.
    std::string line = round % 2 ? "info" : "option name";
    const int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i)
      line += std::string(" ") + vocabulary[random() % std::size(vocabulary)];
    TUciOption option;
    TUciInfo info;
    (void)ParseOptionLine(line, option); // any answer, as long as it returns
    // Any line that starts with "info" must be accepted whatever words follow; option lines may be
    // refused.
    EXPECT_TRUE(ParseInfoLine(line, info) || line.rfind("option", 0) == 0);
  }

  std::string pv = "info pv";
  for (int i = 0; i < 200000; ++i)
    pv += " e2e4";
  TUciInfo info;
  ASSERT_TRUE(ParseInfoLine(pv, info));
  // 200000 moves of four characters joined by single spaces give 200000 * 5 - 1 = 999999
  // characters.
  EXPECT_EQ(info.PV.size(), 200000u * 5 - 1);

  const std::string longName = "option name " + std::string(1 << 20, 'N') + " type check";
  TUciOption option;
  ASSERT_TRUE(ParseOptionLine(longName, option));
  // The name of 1 << 20 = 1048576 characters is kept whole.
  EXPECT_EQ(option.Name.size(), 1u << 20);
}

} // namespace
