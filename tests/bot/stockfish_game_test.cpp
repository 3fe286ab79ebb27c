// Whole games against Stockfish on the fake server: the challenge accepted,
// every engine move legal and in the server's form with its report, the
// record and notes complete; and pondering with a real engine.

#include "bot_fixture.h"
#include "botsettings.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "partners.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <regex>

namespace bottest {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

const std::string Stockfish = "/usr/games/stockfish";

class BotStockfish : public BotFixture {
protected:
  BotStockfish() { ManualTime = false; }
  void SetUp() override {
    OSTREL_REQUIRE_PROGRAM(Stockfish);
    BotFixture::SetUp();
    Bot.EngineHost().SetStreamFactory(nullptr);
    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.EnginePath = Stockfish;
      settings.Hash = 16;
      // With Whisper, every move the bot sends is followed by a whisper command, which the game
      // test matches against its report pattern. LogUci writes the log that SentToEngine reads.
      settings.Kibitz = TKibitz::Whisper;
      settings.LogUci = true;
    });
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Each test gets its own program file under the temporary directory, named after the test. The
    // UCI log sits next to it under that name plus "_uci.log".
    Bot.EngineHost().SetProgramFile(
        (std::filesystem::temp_directory_path() / (std::string("ostrel_bot_") + info->name()))
            .string());
    UciLog = Bot.EngineHost().ProgramFile() + "_uci.log";
    // A log left over from an earlier run is removed, so SentToEngine sees only this test's lines.
    std::filesystem::remove(UciLog);
    Served.WhiteMs = 3000; // short searches
    Served.BlackMs = 600000;
  }
  void TearDown() override {
    BotFixture::TearDown();
    // UciLog is still empty if SetUp returned before assigning it, and in that case there is
    // nothing to remove.
    if (!UciLog.empty())
      std::filesystem::remove(UciLog);
  }

  // What the bot sent the engine, in order.
  std::vector<std::string> SentToEngine() const {
    // Keeps only lines with " > " at offsets 8 to 10 and strips the first 11 characters. A line
    // made of eight prefix characters followed by " > isready" yields "isready". Lines of 11
    // characters or fewer are skipped.
    std::vector<std::string> lines;
    std::ifstream log(UciLog);
    for (std::string line; std::getline(log, line);)
      if (line.size() > 11 && line.compare(8, 3, " > ") == 0)
        lines.push_back(line.substr(11));
    return lines;
  }

  std::string UciLog;
};

TEST_F(BotStockfish, PlaysARatedGameFromTheChallengeToItsEnd) {
  ChangeBotSettings(Bot, [&](TBotSettings &settings) {
    settings.AcceptRated = true;
    settings.AfterGame = "seek 1 0";
  });
  ASSERT_TRUE(Activate());
  ASSERT_TRUE(Server.SendLine("Challenge: Opponent (1500) OstrelBot (1600) rated lightning 1 0."));
  ASSERT_EQ(NextCommand(), "accept Opponent");
  ASSERT_TRUE(Server.SendLine("Creating: OstrelBot (1600) Opponent (1500) rated lightning 1 0"));
  ASSERT_TRUE(Server.SendLine("{Game 7 (OstrelBot vs. Opponent) Creating rated lightning match.}"));
  Board();

  // Sign, then mate distance or a score with two decimals, then the depth after the slash and the
  // time in seconds with one decimal. Node and nps counts are optional; a principal variation must
  // follow.
  const std::regex report(R"(whisper [+-](M\d+|\d+\.\d\d)/\d+ \d+\.\ds( \S+ nodes)?( \S+ nps)? )"
                          R"(PV: \S.*)");
  for (int moveNo = 1; moveNo <= 8; ++moveNo) {
    const std::string sent = NextCommand();
    const TMove move = ServerMove(Served.Record.Pos, sent);
    ASSERT_FALSE(move.IsNone()) << sent << " is no legal move in the server's form";
    const std::string whisper = NextCommand();
    EXPECT_TRUE(std::regex_match(whisper, report)) << whisper;
    const std::string san = MoveToSan(Served.Record.Pos, move);
    // The served White clock drops 100 ms per move, so each search starts with less time than the
    // last.
    Served.WhiteMs -= 100;
    Board(san, 150);
    if (!HasLegalMoves(Served.Record.Pos))
      break;
    // The opponent plays its first legal move.
    TMoveList replies;
    GenerateMoves(Served.Record.Pos, replies);
    // Moves[0] is safe to read here because the loop has just checked HasLegalMoves.
    Board(MoveToSan(Served.Record.Pos, replies.Moves[0]), 500);
    if (!HasLegalMoves(Served.Record.Pos))
      break;
  }
  ASSERT_TRUE(Server.SendLine("{Game 7 (OstrelBot vs. Opponent) Opponent resigns} 1-0"));
  ASSERT_TRUE(PumpUntil([&] { return Game().Ended; }));
  // The AfterGame command is sent once the game has ended.
  EXPECT_EQ(NextCommand(), "seek 1 0");

  const TIcsGame &game = Game();
  // Eight bot moves with a reply after each of the first seven give 15 plies.
  EXPECT_GE(game.Game.PlyCount, 15);
  // The bot plays White, so its notes sit on the even plies and carry two decimals of time, unlike
  // the one-decimal whisper. The opponent's ply 1 has no note.
  for (int ply = 0; ply < game.Game.PlyCount; ply += 2)
    EXPECT_THAT(game.MoveNotes[size_t(ply)],
                MatchesRegex(R"([-+](M[0-9]+|[0-9]+\.[0-9][0-9])/[0-9]+ [0-9]+\.[0-9][0-9]s)"))
        << ply;
  EXPECT_EQ(game.MoveNotes[1], "");
  EXPECT_GE(Bot.SearchDriver().Lag(), 0);
  for (const auto &[text, alert] : Statuses)
    EXPECT_FALSE(alert) << text;
}

TEST_F(BotStockfish, PonderHitSendsOnePonderhitAndAMissStopsAndSearchesAnew) {
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Ponder = true; });
  ASSERT_TRUE(Activate());
  Board();
  // Hit: the opponent plays what the engine expects.
  std::string sent = NextCommand();
  NextCommand(); // the whisper
  TMove move = ServerMove(Served.Record.Pos, sent);
  ASSERT_FALSE(move.IsNone()) << sent;
  // PonderMove is read only once the driver reports pondering; read before that, it may not yet
  // hold the move.
  ASSERT_TRUE(PumpUntil([&] { return Bot.SearchDriver().Pondering(); }));
  const std::string expected = Bot.SearchDriver().PonderMove();
  Board(MoveToSan(Served.Record.Pos, move), 100);
  // The log length is taken before the predicted reply, so the slice below holds only what the hit
  // caused.
  const size_t beforeHit = SentToEngine().size();
  Board(expected, 500);
  sent = NextCommand();
  NextCommand();
  std::vector<std::string> lines = SentToEngine();
  std::vector<std::string> afterHit(lines.begin() + long(beforeHit), lines.end());
  ASSERT_FALSE(afterHit.empty());
  EXPECT_EQ(afterHit[0], "ponderhit");
  EXPECT_EQ(std::count(afterHit.begin(), afterHit.end(), "ponderhit"), 1);
  // Nothing else went to the engine until its answer, then it ponders again.
  EXPECT_EQ(afterHit.size() == 1 || afterHit[1].rfind("position ", 0) == 0, true);
  EXPECT_LE(std::count_if(afterHit.begin(), afterHit.end(),
                          [](const std::string &line) { return line.rfind("position", 0) == 0; }),
            1);

  // Miss: the opponent plays something else.
  move = ServerMove(Served.Record.Pos, sent);
  ASSERT_FALSE(move.IsNone()) << sent;
  ASSERT_TRUE(PumpUntil([&] { return Bot.SearchDriver().Pondering(); }));
  const std::string expectedAgain = Bot.SearchDriver().PonderMove();
  Board(MoveToSan(Served.Record.Pos, move), 100);
  TMoveList replies;
  GenerateMoves(Served.Record.Pos, replies);
  // The first legal reply whose SAN differs from the predicted move forces a miss.
  std::string other;
  for (const TMove &reply : replies) {
    const std::string san = MoveToSan(Served.Record.Pos, reply);
    if (san != expectedAgain) {
      other = san;
      break;
    }
  }
  const size_t beforeMiss = SentToEngine().size();
  Board(other, 500);
  sent = NextCommand();
  EXPECT_FALSE(ServerMove(Served.Record.Pos, sent).IsNone()) << sent; // legal in the new position
  lines = SentToEngine();
  std::vector<std::string> afterMiss(lines.begin() + long(beforeMiss), lines.end());
  // A miss must stop the ponder search, send the position as startpos plus moves, and then start a
  // new timed search, in that order.
  ASSERT_GE(afterMiss.size(), 3u);
  EXPECT_EQ(afterMiss[0], "stop");
  EXPECT_EQ(afterMiss[1].rfind("position startpos moves ", 0), 0u);
  EXPECT_EQ(afterMiss[2].rfind("go wtime ", 0), 0u);
  EXPECT_EQ(std::count(afterMiss.begin(), afterMiss.end(), "ponderhit"), 0);
  for (const auto &[text, alert] : Statuses)
    EXPECT_FALSE(alert) << text;
}

} // namespace
} // namespace bottest
