// Pools on a live session: the engine set up for each game between games,
// and challenges answered with the pool's tell, the challenger's past games
// and the server's computer list.

#include "bot/botrules.h"
#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Three pools match on game type; Slow names its own engine program. The stream factory records
// each started path.
class BotPools : public BotFixture {
protected:
  void SetUp() override {
    BotFixture::SetUp();
    TPool blitz;
    blitz.Name = "Blitz";
    blitz.Types = {"blitz"};
    blitz.Hash = 64;
    blitz.Options = {{"Style", "Risky"}};
    blitz.DeclineTell = "I play blitz only";
    TPool lightning;
    lightning.Name = "Lightning";
    lightning.Types = {"lightning"};
    lightning.Options = {{"Contempt", "10"}};
    TPool slow;
    slow.Name = "Slow";
    slow.Types = {"standard"};
    slow.EnginePath = OSTREL_FAKE_ENGINE;
    ChangeBotSettings(Bot, [&](TBotSettings &settings) {
      settings.Pools = {blitz, lightning, slow};
    });
    Bot.EngineHost().SetStreamFactory([this](const std::string &path, std::string &) {
      Started.push_back(path);
      Script->Alive = true; // a program started afresh
      return std::make_unique<TScriptStream>(Script);
    });
  }

  // A game announced the way the server creates it, at its first board line.
  void StartGame(int gameNo, const std::string &type) {
    // Served is reset, so every game starts from the standard position.
    Served = TServerGame();
    Served.GameNo = gameNo;
    ServerSays("Creating: OstrelBot (1600) Opponent (1500) rated " + type + " 1 0");
    Board();
  }

  void EndGame(int gameNo) {
    ServerSays("{Game " + std::to_string(gameNo) +
               " (OstrelBot vs. Opponent) Opponent resigns} 1-0");
    // If the end sent "stop", its answer is given so that no search is left pending.
    const std::vector<std::string> lines = EngineLines();
    if (std::find(lines.begin(), lines.end(), "stop") != lines.end())
      EngineSays("bestmove e2e4");
    EngineLines();
  }

  // What set the engine up since the last call; the rest of the lines go to Searches.
  std::vector<std::string> SetOptionLines() {
    std::vector<std::string> options;
    Searches.clear();
    for (const std::string &line : EngineLines())
      if (line.rfind("setoption ", 0) == 0 || line == "uci")
        options.push_back(line);
      else if (line.rfind("go ", 0) == 0)
        Searches.push_back(line);
    return options;
  }

  std::vector<std::string> Started; // the programs, in order
  std::vector<std::string> Searches;
};

// Options change only between games; moving from Blitz to Lightning puts Hash back to 256 and
// Style back to Normal.
TEST_F(BotPools, SetsTheEngineUpForEachGameAndRestartsItOnlyForAnotherProgram) {
  ASSERT_TRUE(Activate());
  StartGame(7, "blitz");
  EXPECT_THAT(SetOptionLines(),
              ElementsAre("setoption name Hash value 64", "setoption name Style value Risky"));
  // A second game while the first runs changes nothing.
  StartGame(8, "lightning");
  EXPECT_THAT(SetOptionLines(), IsEmpty());
  EndGame(7);
  EXPECT_THAT(SetOptionLines(), IsEmpty());
  EndGame(8);

  StartGame(9, "lightning");
  EXPECT_THAT(SetOptionLines(),
              ElementsAre("setoption name Hash value 256", "setoption name Contempt value 10",
                          "setoption name Style value Normal"));
  EndGame(9);

  StartGame(10, "lightning");
  EXPECT_THAT(SetOptionLines(), IsEmpty());
  EndGame(10);

  StartGame(11, "standard");
  EXPECT_THAT(SetOptionLines(),
              ElementsAre("uci", "setoption name Hash value 256", "setoption name Threads value 1",
                          "setoption name Ponder value false", "setoption name MultiPV value 1"));
  EXPECT_EQ(LastStatus(), "Pool Slow: starting " + ShortPath(OSTREL_FAKE_ENGINE));
  // The program file started at Activate, then the Slow pool's own program.
  EXPECT_THAT(Started, ElementsAre(Bot.EngineHost().ProgramFile(), OSTREL_FAKE_ENGINE));
  EXPECT_THAT(Searches, ElementsAre("go wtime 60000 btime 60000 winc 0 binc 0"));
}

// MaxRematches 1: two games in a row are declined, one is accepted.
TEST_F(BotPools, DeclinesWithTheReasonAndThePoolsTell) {
  std::vector<std::string> asked;
  TOpponentHistory history;
  History = [&](const std::string &handle) {
    asked.push_back(handle);
    return history;
  };
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools[0].MaxRematches = 1; });
  ASSERT_TRUE(Activate());

  ServerSays("Challenge: Bob (1500) OstrelBot (1600) unrated untimed 0 0.");
  // No pool matches 0 0, so the tell names the time control.
  EXPECT_THAT(DrainCommands(), ElementsAre("decline Bob", "tell Bob No pool plays 0 0 games."));
  EXPECT_TRUE(ConsoleHas("-- Challenge of Bob declined: no pool for this game"));

  history.ConsecutiveGames = 2;
  ServerSays("Challenge: Bob (1500) [white] OstrelBot (1600) rated blitz 5 0.");
  // The matching pool's DeclineTell replaces that tell.
  EXPECT_THAT(DrainCommands(), ElementsAre("decline Bob", "tell Bob I play blitz only"));
  EXPECT_TRUE(ConsoleHas("-- Challenge of Bob declined: 2 games in a row"));
  history.ConsecutiveGames = 1;
  ServerSays("Challenge: Bob (1500) [white] OstrelBot (1600) rated blitz 5 0.");
  EXPECT_THAT(DrainCommands(), ElementsAre("accept Bob"));
  // The history is asked once for each challenge, the unmatched one included.
  EXPECT_THAT(asked, ElementsAre("Bob", "Bob", "Bob"));

  // Never accepted on a guess: words the reader does not know.
  Statuses.clear();
  // Unknown trailing words give a decline with no tell.
  ServerSays("Challenge: Bob (1500) OstrelBot (1600) rated blitz 5 0 Loaded from wild/fr.");
  EXPECT_THAT(DrainCommands(), ElementsAre("decline Bob"));
  EXPECT_THAT(Statuses,
              ElementsAre(std::make_pair(
                  "Challenge of Bob declined: the line has fields not understood", true)));
}

// Blitz takes only humans, and the server's computer list decides who is a computer.
TEST_F(BotPools, TellsComputersFromHumansByTheServersListRefreshedHourly) {
  ChangeBotSettings(Bot, [&](TBotSettings &settings) {
    settings.Pools[0].Opponent = TOpponentKind::Human;
    settings.Formula = "rated";
  });
  ASSERT_TRUE(Activate());
  Pump();
  EXPECT_THAT(DrainCommands(), ElementsAre("set formula rated", "showlist computer"));
  ASSERT_TRUE(Server.SendLine("-- computer list: 3 names --"));
  ASSERT_TRUE(Server.SendLine("DeepBot        Fritzi          SlowOne"));
  ServerSays("fics% ");

  ServerSays("Challenge: Fritzi (1500) OstrelBot (1600) rated blitz 5 0.");
  // Fritzi is on the list, so no pool takes the game.
  EXPECT_THAT(DrainCommands(),
              ElementsAre("decline Fritzi", "tell Fritzi No pool plays 5 0 games."));
  ServerSays("Challenge: Human (1500) OstrelBot (1600) rated blitz 5 0.");
  EXPECT_THAT(DrainCommands(), ElementsAre("accept Human"));

  Clock.Advance(TChallengeDesk::ComputerListMs - 1);
  Pump();
  EXPECT_THAT(DrainCommands(), Not(Contains("showlist computer")));
  // The next deadline is at most 1 ms away, so the refresh is due on the next tick.
  EXPECT_LE(Bot.NextDeadlineMs(), TickMs() + 1);
  Clock.Advance(1);
  Pump();
  EXPECT_THAT(DrainCommands(), Contains("showlist computer"));
}

} // namespace
} // namespace bottest
