// Book moves: a book made by polyglot from a small PGN supplies the moves it
// knows, and a game that left the book does not ask it again.

#include "bot_fixture.h"
#include "botsettings.h"
#include "partners.h"

#include <cstdlib>
#include <filesystem>
#include <gmock/gmock.h>
#include <string>
#include <unistd.h>

namespace bottest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

const char *Polyglot = "/usr/games/polyglot";

class BotBook : public BotFixture {
protected:
  void SetUp() override {
    OSTREL_REQUIRE_PROGRAM(Polyglot);
    BotFixture::SetUp();
    // One file per test process: ctest runs the tests of this fixture side by
    // side, and one's clean-up must not take away the other's book.
    BookFile = (std::filesystem::temp_directory_path() /
                ("ostrel_bot_book_" + std::to_string(::getpid()) + ".bin"))
                   .string();
    const std::string command = std::string(Polyglot) +
                                " make-book -pgn '" OSTREL_SOURCE_DIR
                                "/tests/bot/data/book.pgn' -bin '" +
                                BookFile + "' -min-game 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.BookPath = BookFile; });
  }
  void TearDown() override {
    BotFixture::TearDown();
    if (!BookFile.empty())
      std::filesystem::remove(BookFile);
  }
  std::string BookFile;
};

TEST_F(BotBook, PlaysBookMovesUntilTheGameLeavesTheBook) {
  ASSERT_TRUE(Activate());
  Board();
  EXPECT_THAT(DrainCommands(), ElementsAre("e2e4", "kibitz book"));
  EXPECT_THAT(Outputs, ElementsAre("-- 1. e4 (book)"));
  EXPECT_EQ(Game().MoveNotes[0], "book");
  EXPECT_THAT(EngineLines(), ElementsAre()); // the engine was not asked
  Board("e4", 300);
  EXPECT_EQ(Bot.SearchDriver().Lag(), 300); // a book move takes no thinking time
  Board("Nc6");
  EXPECT_THAT(EngineLines(), ElementsAre("ucinewgame", "position startpos moves e2e4 b8c6",
                                         "go wtime 48000 btime 60000 winc 0 binc 0"));
  EngineSays("bestmove g1f3");
  Board("Nf3");
  // The book's position after 2...Nc6 again, by another order of moves.
  Board("e5");
  EXPECT_THAT(DrainCommands(), ElementsAre("g1f3"));
  // The engine's move took no time and its echo none: lag (0 + 3 * 300) / 4.
  EXPECT_THAT(EngineLines(), ElementsAre("position startpos moves e2e4 b8c6 g1f3 e7e5",
                                         "go wtime 51000 btime 60000 winc 0 binc 0"));
}

TEST_F(BotBook, WhispersOrKeepsQuietAboutBookMovesAsSet) {
  ASSERT_TRUE(Activate());
  struct Case {
    TKibitz kibitz;
    std::vector<std::string> commands;
  } cases[] = {{TKibitz::Nothing, {"e2e4"}},
               {TKibitz::Whisper, {"e2e4", "whisper book"}},
               {TKibitz::Kibitz, {"e2e4", "kibitz book"}}};
  for (const Case &c : cases) {
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Kibitz = c.kibitz; });
    ++Served.GameNo;
    Board();
    EXPECT_EQ(DrainCommands(), c.commands) << static_cast<int>(c.kibitz);
  }
}

TEST_F(BotBook, AMissingBookIsReportedAndTheEnginePlays) {
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.BookPath = "/no/such/book.bin"; });
  ASSERT_TRUE(Activate());
  Statuses.clear();
  Board();
  EXPECT_THAT(Statuses,
              ElementsAre(std::make_pair(
                  std::string("Book not found or not a Polyglot book: /no/such/book.bin"), true)));
  EXPECT_THAT(EngineLines(), Contains("position startpos"));
  EXPECT_FALSE(Bot.SearchDriver().BookOpen());
}

} // namespace
} // namespace bottest
