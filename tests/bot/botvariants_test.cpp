// Variant games on a live session: challenges judged by what the pool's
// engine announces, and the engine told the variant before each new game.

#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;

// The engine announces UCI_Variant with chess, crazyhouse and suicide, but no UCI_Chess960 option.
const char *VariantEngineOptions =
    "id name Variants8\n"
    "option name UCI_Variant type combo default chess var chess var crazyhouse var suicide\n"
    "uciok\n";

class BotVariants : public BotFixture {
protected:
  void SetUp() override {
    // Set before BotFixture::SetUp, so the handshake answer is in place when the base set-up runs.
    UciAnswer = VariantEngineOptions;
    BotFixture::SetUp();
    TPool variants;
    variants.Name = "Variants";
    // The pool lists crazyhouse, losers, wild/fr and wild/1, but not suicide.
    variants.Variants = {"crazyhouse", "losers", "wild/fr", "wild/1"};
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools = {variants}; });
  }

  void StartGame(const std::string &type) {
    ServerSays("Creating: OstrelBot (1600) Opponent (1500) rated " + type + " 1 0");
    Board();
  }
};

TEST_F(BotVariants, ChallengesNeedAPoolAndAnEngineThatPlayTheVariant) {
  ASSERT_TRUE(Activate());
  const struct {
    const char *Type;
    const char *Reason; // empty: accepted
  } cases[] = {
      {"crazyhouse", ""},
      {"wild/1", ""},
      {"losers", "the engine does not announce the variant losers"},
      {"wild/fr", "the engine does not announce UCI_Chess960"},
      {"suicide", "no pool plays suicide"},
      {"atomic", "the rules of atomic are not known here"},
  };
  // Each challenge needs a pool that lists its type and an engine that announces it. wild/1 passes
  // as plain chess, wild/fr needs Chess960, and atomic is refused because its rules are unknown.
  for (const auto &c : cases) {
    ServerSays(std::string("Challenge: Bob (1500) OstrelBot (1600) rated ") + c.Type + " 1 0.");
    const std::string reason = c.Reason;
    EXPECT_THAT(DrainCommands(), ElementsAre(reason.empty() ? "accept Bob" : "decline Bob"))
        << c.Type;
    if (!reason.empty()) {
      EXPECT_TRUE(ConsoleHas("-- Challenge of Bob declined: " + reason)) << c.Type;
    }
  }
}

TEST_F(BotVariants, TheEngineLearnsTheVariantBeforeEachNewGame) {
  // The served game starts from the standard position with the crazyhouse variant.
  NewGame(Served.Record, StandardFen, TVariant::Crazyhouse);
  ASSERT_TRUE(Activate());
  StartGame("crazyhouse");
  EXPECT_THAT(EngineLines(),
              ElementsAre("setoption name UCI_Variant value crazyhouse", "ucinewgame",
                          "position startpos", "go wtime 60000 btime 60000 winc 0 binc 0"));
  EngineSays("bestmove e2e4");
  EXPECT_THAT(DrainCommands(), ElementsAre("e2e4"));
  ServerSays("{Game 7 (OstrelBot vs. Opponent) Opponent resigns} 1-0");

  // wild/1 is plain chess from the server's own start position.
  const std::string wild = "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR w - - 0 1";
  // A fresh served game from the wild/1 board. The engine is switched back to the chess variant
  // and given the position as a FEN, since the board differs from the standard start.
  Served = TServerGame();
  NewGame(Served.Record, wild);
  StartGame("wild/1");
  EXPECT_THAT(EngineLines(),
              ElementsAre("setoption name UCI_Variant value chess", "ucinewgame",
                          "position fen " + wild, "go wtime 60000 btime 60000 winc 0 binc 0"));
}

} // namespace
} // namespace bottest
