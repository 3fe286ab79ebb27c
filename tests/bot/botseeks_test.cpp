// The pools' seeks against the fake server: posted while idle, taken back
// for a game when the server kept them, posted again after it.

#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BotSeeks : public BotFixture {
protected:
  // Two pools whose seeks overlap: "seek 3 0 r m" appears in both, and Slow has a third seek,
  // "seek 45 0".
  void SetUp() override {
    BotFixture::SetUp();
    TPool blitz;
    blitz.Name = "Blitz";
    blitz.Types = {"blitz"};
    blitz.Seeks = {"seek 3 0 r m", "seek 5 0 r m"};
    TPool slow;
    slow.Name = "Slow";
    slow.Seeks = {"seek 15 5 u", "seek 3 0 r m", "seek 45 0"};
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools = {blitz, slow}; });
  }

  // Resets the served game, announces a new one with a Creating line, then shows its board.
  void StartGame(int gameNo) {
    Served = TServerGame();
    Served.GameNo = gameNo;
    ServerSays("Creating: OstrelBot (1600) Opponent (1500) rated blitz 3 0");
    Board();
  }

  void EndGame() {
    ServerSays("{Game " + std::to_string(Served.GameNo) +
               " (OstrelBot vs. Opponent) Opponent resigns} 1-0");
    EngineSays("bestmove e2e4"); // the answer to the "stop"
  }

  // What one idle round posts: the shared seek is sent once, and the cap of three leaves out "seek
  // 45 0".
  const std::vector<std::string> Posted = {"seek 3 0 r m", "seek 5 0 r m", "seek 15 5 u"};
};

TEST_F(BotSeeks, PostsUpToThreeSeeksOnceWhileIdle) {
  ASSERT_TRUE(Activate());
  Pump();
  EXPECT_EQ(DrainCommands(), Posted);
  EXPECT_TRUE(ConsoleHas("-- seeking: 3 0 rated, 5 0 rated, 15 5 unrated"));
  // A second pump posts nothing: the seeks go out once while idle.
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
}

TEST_F(BotSeeks, TakesThemBackOnlyWhenTheServerKeptThemAndPostsAgainAfterTheGame) {
  ASSERT_TRUE(Activate());
  Pump();
  DrainCommands();
  // <s> lines name the seeks the server holds; 12 and 13 are the account's, and 14 belongs to
  // another player.
  ServerSays("<s> 12 w=OstrelBot ti=00 rt=1600 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=f f=f");
  ServerSays("<s> 13 w=OstrelBot ti=00 rt=1600 t=5 i=0 r=r tp=blitz c=? rr=0-9999 a=f f=f");
  ServerSays("<s> 14 w=Other ti=00 rt=1500 t=1 i=0 r=u tp=lightning c=? rr=0-9999 a=t f=f");

  // The server removed them itself as the game began.
  ServerSays("<sr> 12 13");
  StartGame(7);
  // Both of the account's seeks were already removed by the <sr> line, so no unseek is sent.
  EXPECT_THAT(DrainCommands(), IsEmpty());
  EndGame();
  EXPECT_EQ(DrainCommands(), Posted);

  // This time it kept one.
  ServerSays("<s> 20 w=OstrelBot ti=00 rt=1600 t=3 i=0 r=r tp=blitz c=? rr=0-9999 a=f f=f");
  StartGame(8);
  // Seek 20 was still listed when the game began, so it is taken back.
  EXPECT_THAT(DrainCommands(), ElementsAre("unseek"));
  EndGame();
  EXPECT_EQ(DrainCommands(), Posted);

  // A server that shows no seek lines: nobody knows, so they are taken back.
  StartGame(9);
  EXPECT_THAT(DrainCommands(), ElementsAre("unseek"));
}

// After a game reached through an accepted challenge, seeks wait ChallengeHoldMs; NextDeadlineMs
// names the millisecond when they fall due.
TEST_F(BotSeeks, AnAcceptedChallengeHoldsThemBackForAWhile) {
  ASSERT_TRUE(Activate());
  StartGame(7);
  DrainCommands();
  ServerSays("Challenge: Bob (1500) OstrelBot (1600) rated blitz 3 0.");
  EXPECT_THAT(DrainCommands(), ElementsAre("accept Bob"));
  EndGame();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Clock.Advance(TSeekDesk::ChallengeHoldMs - 1);
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  EXPECT_EQ(Bot.NextDeadlineMs(), TickMs() + 1);
  Clock.Advance(1);
  Pump();
  EXPECT_EQ(DrainCommands(), Posted);
}

TEST_F(BotSeeks, NoneGoOutWithoutPoolsOrWhileStopping) {
  const std::vector<TPool> pools = Bot.Settings().Pools;
  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools.clear(); });
  ASSERT_TRUE(Activate());
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
  Bot.Deactivate();

  ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools = pools; });
  ASSERT_TRUE(Activate());
  // Stopping after the current game keeps seeks from going out even though the pools are back.
  Bot.StopAfterThisGame();
  Pump();
  EXPECT_THAT(DrainCommands(), IsEmpty());
}

} // namespace
} // namespace bottest
