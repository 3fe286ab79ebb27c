/*
 * Stores decided, unrated, early and still-running games, then checks the per-pool counts,
 * averages and medians that PoolStatistics derives from them and the text that StatisticsTable
 * prints. A second test checks that a game closed when the store reopens counts its moves but has
 * no result. A third checks how TimeLossText splits the time of a game lost on time.
 */
#include "store/statistics.h"
#include "storefixture.h"

#include <gtest/gtest.h>

namespace {

// Old starts before the cut-off Noon given to PoolStatistics, so it is left out. The rated pool is
// then Anna, Bob, Carl and the running Eve, four games; Dora goes to the unrated pool.
TEST(Statistics, PerPoolCountsScoresAveragesAndMedians) {
  TStoreFolder folder;
  TGameStore store;
  ASSERT_EQ(store.Open(folder.File("games.sqlite"), Noon), TStoreState::Open);
  StoreGame(store, BlitzGame("Old", Noon - 10), "0-1", "Old forfeits on time");
  StoreGame(store, BlitzGame("Anna", Noon), "1-0", "Anna resigns", 2);
  StoreGame(store, BlitzGame("Bob", Noon + 1), "0-1", "OstrelBot forfeits on time", 6);
  StoreGame(store, BlitzGame("Carl", Noon + 2), "1/2-1/2", "Game drawn by repetition", 4);
  StoreGame(store, BlitzGame("Dora", Noon + 3, false), "0-1", "OstrelBot resigns", 4);
  store.BeginGame(BlitzGame("Eve", Noon + 4)); // still running

  const auto pools = PoolStatistics(store, Noon);
  ASSERT_EQ(pools.size(), 2u);
  const TPoolStats &rated = pools[0];
  EXPECT_EQ(rated.Type, "blitz");
  EXPECT_TRUE(rated.Rated);
  EXPECT_EQ(rated.Games, 4);
  EXPECT_EQ(rated.Wins, 1);
  EXPECT_EQ(rated.Draws, 1);
  EXPECT_EQ(rated.Losses, 1);
  EXPECT_EQ(rated.TimeLosses, 1);
  // One win and one draw out of three decided games gives (1 + 0.5) / 3 = 50 %. Eve counts in
  // Games but not in the score.
  EXPECT_DOUBLE_EQ(rated.ScorePercent(), 50.0);
  // Every engine move carries 298 ms of lag, so any mix of them averages 298.
  EXPECT_DOUBLE_EQ(rated.AverageLagMs, 298.0);
  // Depths 10; 10, 12, 14; 10, 12: per search.
  EXPECT_DOUBLE_EQ(rated.AverageDepth, 68.0 / 6);
  // Per game 700, 2100, 1400 ms of search and the running game's 0.
  EXPECT_EQ(rated.MedianEngineMs, 1400);
  // Handling per game is 2, 6, 4 and Eve's 0 ms. Sorted as 0, 2, 4, 6, the upper middle value 4 is
  // taken, as 1400 and 596 (from 0, 298, 596, 894) are above.
  EXPECT_EQ(rated.MedianHandlingMs, 4);
  EXPECT_EQ(rated.MedianLagMs, 596);
  // Dora's "0-1", with the account playing White, is a loss, so this pool scores 0.
  EXPECT_FALSE(pools[1].Rated);
  EXPECT_EQ(pools[1].Losses, 1);
  EXPECT_DOUBLE_EQ(pools[1].ScorePercent(), 0.0);

  const std::string table = StatisticsTable(pools);
  EXPECT_EQ(table.find("pool"), 0u) << table;
  EXPECT_NE(table.find("rated blitz"), std::string::npos) << table;
  EXPECT_NE(table.find("50.0%"), std::string::npos) << table;
  EXPECT_NE(table.find("1/1/1"), std::string::npos) << table;
  EXPECT_NE(table.find("unrated blitz"), std::string::npos) << table;
  // With no pools, the table keeps its header line and adds a single "no games stored" line.
  EXPECT_EQ(StatisticsTable({}), std::string(table, 0, table.find('\n') + 1) + "no games stored\n");
}

// A game a killed run left open is closed at the next start: it counts as
// played and its stored moves count, but it is neither won nor lost.
TEST(Statistics, AGameClosedAtOpenCountsItsMovesButNoOutcome) {
  TStoreFolder folder;
  const std::string path = folder.File("games.sqlite");
  int64_t id = 0;
  {
    TGameStore store;
    ASSERT_EQ(store.Open(path, Noon), TStoreState::Open);
    id = store.BeginGame(BlitzGame("Eve", Noon));
    ASSERT_TRUE(store.AddMoves(id, EngineMoves(4)));
  }
  TGameStore store;
  ASSERT_EQ(store.Open(path, Noon + 600), TStoreState::Open);
  ASSERT_EQ(store.ClosedAtOpen(), 1);
  const TTimeUse use = store.TimeUseOf(id);
  // Only the account's two moves count: 2 × 1000 ms spent, 2 × 700 ms of search and 2 × 298 ms of
  // lag.
  EXPECT_EQ(use.SpentMs, 2000);
  EXPECT_EQ(use.EngineMs, 1400);
  EXPECT_EQ(use.LagMs, 596);
  // A cut-off of 0 takes in every stored game.
  const auto pools = PoolStatistics(store, 0);
  ASSERT_EQ(pools.size(), 1u);
  EXPECT_EQ(pools[0].Games, 1);
  EXPECT_EQ(pools[0].Wins + pools[0].Draws + pools[0].Losses, 0);
  // -1 is the score of a pool that has no decided game.
  EXPECT_DOUBLE_EQ(pools[0].ScorePercent(), -1);
  EXPECT_DOUBLE_EQ(pools[0].AverageLagMs, 298.0);
  // Depths 10 and 12 of the two searches average 11.
  EXPECT_DOUBLE_EQ(pools[0].AverageDepth, 11.0);
}

// 213000 of 300000 ms is 71 %, 54000 is 18 % and 300 is 0.1 %. 71 and 18 print without decimals
// while 0.1 and the zeros keep one, and a game with no time spent gives empty text.
TEST(Statistics, TimeLossShares) {
  const struct {
    int64_t Spent, Engine, Lag, Handling;
    const char *Text;
  } cases[] = {
      {300000, 213000, 54000, 300, "lost on time: engine used 71 %, lag 18 %, handling 0.1 %"},
      {1000, 0, 0, 0, "lost on time: engine used 0.0 %, lag 0.0 %, handling 0.0 %"},
      {0, 10, 10, 10, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TimeLossText(c.Spent, c.Engine, c.Lag, c.Handling), c.Text);
}

} // namespace
