// The opponent's draw, abort and adjourn offers answered by the game's pool
// and the engine's last score.

#include "bot_fixture.h"
#include "botsettings.h"

#include <gmock/gmock.h>

namespace bottest {
namespace {

using ::testing::ElementsAre;

using BotOffers = BotFixture;

// Draws wait for DrawAfterMove and a level score: -10 and 45 pass with limits of the default and
// 50, while 16 and mate -3 fail. Aborts pass before the second own move; adjourns need
// AcceptAdjourn.
TEST_F(BotOffers, AnswersByThePoolTheMoveAndTheLastScore) {
  struct Case {
    std::function<void(TPool &)> pool;
    int ownMoves;
    std::string score; // the engine's last "score ..." words; empty: none
    std::string offer;
    std::string answer, status;
  } cases[] = {
      {[](TPool &) {}, 1, "cp 10", "Opponent offers you a draw.", "decline draw",
       "Declined the draw offer of Opponent: move 2 is too early"},
      {[](TPool &pool) { pool.DrawAfterMove = 1; }, 1, "cp -10", "Opponent offers you a draw.",
       "accept draw", "Accepted the draw offer of Opponent: score -10"},
      {[](TPool &pool) { pool.DrawAfterMove = 1; }, 1, "cp 16", "Opponent offers you a draw.",
       "decline draw", "Declined the draw offer of Opponent: score 16 is not level"},
      {[](TPool &pool) { pool.DrawAfterMove = 1; }, 1, "mate -3", "Opponent offers you a draw.",
       "decline draw", "Declined the draw offer of Opponent: mate -3 is not level"},
      {[](TPool &pool) { pool.DrawAfterMove = 1; }, 1, "", "Opponent offers you a draw.",
       "decline draw", "Declined the draw offer of Opponent: no score yet"},
      {[](TPool &pool) { pool.DrawAfterMove = 2, pool.DrawScore = 50; }, 2, "cp 45",
       "Opponent offers you a draw.", "accept draw",
       "Accepted the draw offer of Opponent: score 45"},
      {[](TPool &pool) { pool.DrawAfterMove = 1, pool.AcceptDraw = false; }, 1, "cp 0",
       "Opponent offers you a draw.", "decline draw",
       "Declined the draw offer of Opponent: draws are not taken in this pool"},
      {[](TPool &) {}, 1, "cp 0",
       "Opponent would like to abort the game; type \"abort\" to accept.", "accept abort",
       "Accepted the abort offer of Opponent: before our second move"},
      {[](TPool &) {}, 2, "cp 0",
       "Opponent would like to abort the game; type \"abort\" to accept.", "decline abort",
       "Declined the abort offer of Opponent: after our second move"},
      {[](TPool &pool) { pool.AcceptAbort = false; }, 1, "cp 0",
       "Opponent would like to abort the game; type \"abort\" to accept.", "decline abort",
       "Declined the abort offer of Opponent: aborts are not taken in this pool"},
      {[](TPool &) {}, 1, "cp 0",
       "Opponent would like to adjourn the game; type \"adjourn\" to accept.", "decline adjourn",
       "Declined the adjourn offer of Opponent: this pool does not adjourn"},
      {[](TPool &pool) { pool.AcceptAdjourn = true; }, 1, "cp 0",
       "Opponent would like to adjourn the game; type \"adjourn\" to accept.", "accept adjourn",
       "Accepted the adjourn offer of Opponent: this pool adjourns"},
  };
  // Each pair is the engine's move in UCI form and the opponent's reply in SAN.
  const std::vector<std::pair<std::string, std::string>> moves = {{"e2e4", "e5"}, {"g1f3", "Nc6"}};
  ASSERT_TRUE(Activate());
  // The game number rises each case, so every case is a new game.
  int gameNo = 10;
  for (const Case &c : cases) {
    TPool pool;
    pool.Name = "Any";
    c.pool(pool);
    // One pool named Any, so every game played here falls in it.
    ChangeBotSettings(Bot, [&](TBotSettings &settings) { settings.Pools = {pool}; });
    Served = TServerGame();
    Served.GameNo = ++gameNo;
    // The Creating line comes before the first board line.
    ServerSays("Creating: OstrelBot (1600) Opponent (1500) rated blitz 1 0");
    Board();
    for (int n = 0; n < c.ownMoves; ++n) {
      // The info line sets the last score; without it the draw is declined with "no score yet".
      if (!c.score.empty())
        EngineSays("info depth 12 score " + c.score + " pv " + moves[size_t(n)].first);
      EngineSays("bestmove " + moves[size_t(n)].first);
      TMove own;
      // The move is parsed in the served position to give the SAN that the board echo carries.
      ASSERT_TRUE(ParseMove(Served.Record.Pos, moves[size_t(n)].first, own));
      Board(MoveToSan(Served.Record.Pos, own));
      Board(moves[size_t(n)].second);
    }
    // Moves and reports are drained, so only the answer to the offer is checked.
    DrainCommands();
    ServerSays(c.offer);
    EXPECT_THAT(DrainCommands(), ElementsAre(c.answer)) << c.status;
    EXPECT_TRUE(ConsoleHas("-- " + c.status)) << c.status;

    // The game ends so that the next case starts clean; ending it sends "stop", which the next
    // line answers.
    ServerSays("{Game " + std::to_string(gameNo) +
               " (OstrelBot vs. Opponent) Opponent resigns} 1-0");
    EngineSays("bestmove e2e4"); // the answer to the "stop"
  }
}

// The offer comes from no game of the account, so no answer is sent.
TEST_F(BotOffers, OffersOutsideTheAccountsGamesAreLeftAlone) {
  ASSERT_TRUE(Activate());
  ServerSays("Stranger offers you a draw.");
  EXPECT_THAT(DrainCommands(), ElementsAre());
}

} // namespace
} // namespace bottest
