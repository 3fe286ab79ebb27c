// A real engine: Stockfish from the system's package.

#include "base/clock.h"
#include "engine/uciengine.h"
#include "partners.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace {

const std::string Stockfish = "/usr/games/stockfish";

TEST(Stockfish, HandshakeSearchAndStop) {
  OSTREL_REQUIRE_PROGRAM(Stockfish);
  const std::string log =
      (std::filesystem::temp_directory_path() / "ostrel_stockfish_uci.log").string();
  // The log appends to an existing file, so removing it first leaves only this run's conversation
  // for the checks after the engine is gone.
  std::filesystem::remove(log);
  {
    // The engine lives in this inner scope so it is destroyed, and its log finished, before the
    // file is read back below.
    TEngine engine(log);
    ASSERT_TRUE(engine.Start(Stockfish));
    // Before the handshake the name is the program's file name taken from the path; the "id name"
    // line read during WaitUciOk replaces it.
    EXPECT_EQ(engine.Name(), "stockfish");
    ASSERT_TRUE(engine.WaitUciOk(10'000));
    EXPECT_THAT(engine.Name(), ::testing::StartsWith("Stockfish"));

    // FindOption ignores case, so "hash" finds the option the engine reported as "Hash".
    const TUciOption hash = engine.GetOption(engine.FindOption("hash"));
    EXPECT_EQ(hash.Name, "Hash");
    EXPECT_EQ(hash.Kind, otSpin);
    EXPECT_EQ(hash.Min, 1);
    EXPECT_GT(hash.Max, 1024);
    EXPECT_EQ(engine.GetOption(engine.FindOption("Clear Hash")).Kind, otButton);
    EXPECT_EQ(engine.GetOption(engine.FindOption("Ponder")).Kind, otCheck);
    const TUciOption syzygy = engine.GetOption(engine.FindOption("SyzygyPath"));
    EXPECT_EQ(syzygy.Kind, otString);
    // A string option whose default is given as "<empty>" reads back as the empty string.
    EXPECT_EQ(syzygy.Default, "");
    for (int i = 0; i < engine.OptionCount(); ++i) {
      const TUciOption option = engine.GetOption(i);
      if (option.Kind == otCombo) {
        EXPECT_FALSE(option.Vars.empty()) << option.Name;
      }
    }

    engine.SetOption("Hash", "16");
    engine.SetOption("Threads", "1");
    ASSERT_TRUE(engine.WaitReady(10'000));
    engine.Send("ucinewgame");
    engine.Send("position startpos moves e2e4");
    engine.Send("go wtime 3000 btime 3000 winc 0 binc 0");

    std::string best;
    int infos = 0;
    TUciInfo last;
    const int64_t start = TickMs();
    // Polls for up to 20 seconds of wall time; the inner loop stops reading as soon as a bestmove
    // line is seen.
    while (best.empty() && TickMs() - start < 20'000) {
      engine.Poll();
      std::string line;
      while (best.empty() && engine.ReadLine(line)) {
        TUciInfo info;
        // Only info lines carrying a depth are counted, since ParseInfoLine also accepts info
        // lines without one, such as "info string".
        if (ParseInfoLine(line, info) && info.Depth > 0) {
          ++infos;
          last = info;
        }
        if (line.rfind("bestmove ", 0) == 0)
          best = line.substr(9, line.find(' ', 9) - 9);
      }
      SleepMs(1);
    }
    EXPECT_GT(infos, 0);
    EXPECT_TRUE(last.HasScore);
    EXPECT_GT(last.Nodes, 0);
    EXPECT_GE(last.TimeMs, 0);
    EXPECT_FALSE(last.PV.empty());
    // Black's twenty legal replies to 1. e4.
    const std::set<std::string> legal = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6",
                                         "d7d5", "e7e6", "e7e5", "f7f6", "f7f5", "g7g6", "g7g5",
                                         "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};
    EXPECT_TRUE(legal.count(best)) << best;
    // All twenty legal replies are four characters long, so the first four characters of the PV
    // are its first move.
    EXPECT_EQ(last.PV.substr(0, 4), best);

    const int64_t stopStart = TickMs();
    engine.Stop();
    EXPECT_LT(TickMs() - stopStart, TEngine::QuitGraceMs);
    EXPECT_FALSE(engine.Running());
  }

  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.push_back(line);
  ASSERT_GE(lines.size(), 8u);
  // Each log line is the time right-aligned in eight columns (zero to seven spaces and one to
  // eight digits), a space, a mark (">" sent, "<" received, "#" event) and the text.
  const std::regex format(R"( {0,7}\d{1,8} [<>#] .*)");
  for (const std::string &line : lines)
    EXPECT_TRUE(std::regex_match(line, format)) << line;
  std::stringstream all;
  for (const std::string &line : lines)
    all << line.substr(9) << '\n';
  const std::string text = all.str();
  // Several fragments span a line break, which checks that two lines are adjacent, such as the
  // start mark directly followed by "> uci" and "> quit" directly followed by "# stop".
  for (const char *expected :
       {"# start /usr/games/stockfish\n> uci\n", "< id name Stockfish", "< uciok\n",
        "> setoption name Hash value 16\n", "> isready\n", "< readyok\n",
        "> go wtime 3000 btime 3000 winc 0 binc 0\n", "< bestmove ", "> quit\n# stop\n"})
    EXPECT_THAT(text, ::testing::HasSubstr(expected));
  EXPECT_EQ(text.find("engine killed"), std::string::npos);
}

} // namespace
