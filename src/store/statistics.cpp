/*
 * Reads one row per game from the games table and groups the rows into pools keyed by type and
 * rated. Each pool sums outcomes, lag, search depth and time into a TPoolStats. StatisticsTable
 * prints those figures as fixed-width text, and TimeLossText turns one game's time totals into
 * shares. Pools keep the order in which they first appear, which under the query's ORDER BY is by
 * type, rated before unrated. Averages stay -1 when there is nothing to divide by, and medians are
 * 0 for a pool with no values.
 */
#include "store/statistics.h"

#include "store/gamestore.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// nth_element reorders the caller's vector in place. For an even count this gives the upper middle
// value: {4, 1, 3, 2} has middle 2, and the result is 3.
int64_t Median(std::vector<int64_t> &values) {
  if (values.empty())
    return 0;
  const size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + long(middle), values.end());
  return values[middle];
}

std::string Percent(double share) {
  char text[32];
  // Shares under 1 keep one decimal and larger ones none: 0.14 gives "0.1 %" and 71.4 gives "71
  // %".
  std::snprintf(text, sizeof text, share < 1 ? "%.1f %%" : "%.0f %%", share);
  return text;
}

std::string Seconds(int64_t ms) {
  char text[32];
  // For example, 1500 ms prints as "1.50s".
  std::snprintf(text, sizeof text, "%.2fs", double(ms) / 1000);
  return text;
}

} // namespace

double TPoolStats::ScorePercent() const {
  const int decided = Wins + Draws + Losses;
  // For example, 3 wins, 2 draws and 1 loss give 100 × (3 + 1) / 6 = 66.7.
  return decided == 0 ? -1 : 100.0 * (Wins + 0.5 * Draws) / decided;
}

std::vector<TPoolStats> PoolStatistics(TGameStore &store, int64_t sinceUnix) {
  if (!store.IsOpen())
    return {};
  TSqlStatement read(store.Db().Handle(), R"(SELECT type, rated, outcome,
      reason LIKE '%on time%', lag_ms, lag_moves, depth_sum, engine_moves, engine_ms, handling_ms
    FROM games WHERE start_time >= ?1 ORDER BY type, rated DESC)");
  read.Bind(1, sinceUnix);
  struct TPool {
    TPoolStats Stats;
    int64_t LagSum = 0, LagMoves = 0, DepthSum = 0, Searches = 0;
    std::vector<int64_t> Engine, Handling, Lag;
  };
  std::vector<TPool> pools;
  // The map only finds a pool's position in the vector, so the pools keep the query's order.
  // Iterating the map itself would put unrated (false) before rated.
  std::map<std::pair<std::string, bool>, size_t> index;
  while (read.Step()) {
    const std::pair<std::string, bool> key{read.Text(0), read.Int(1) != 0};
    const auto [at, added] = index.try_emplace(key, pools.size());
    if (added) {
      pools.emplace_back();
      pools.back().Stats.Type = key.first;
      pools.back().Stats.Rated = key.second;
    }
    TPool &pool = pools[at->second];
    TPoolStats &stats = pool.Stats;
    ++stats.Games;
    // A NULL outcome, as for an unfinished game or "*", counts in Games but in none of wins, draws
    // or losses.
    if (!read.IsNull(2)) {
      const int64_t outcome = read.Int(2);
      stats.Wins += outcome > 0;
      stats.Draws += outcome == 0;
      stats.Losses += outcome < 0;
      stats.TimeLosses += outcome < 0 && read.Int(3) != 0;
    }
    // Summed lag over summed lag moves gives an average per move, weighted by how many moves each
    // game had. The same per-game lag_ms also goes into the list for the median.
    pool.LagSum += read.Int(4);
    pool.LagMoves += read.Int(5);
    pool.DepthSum += read.Int(6);
    pool.Searches += read.Int(7);
    pool.Engine.push_back(read.Int(8));
    pool.Handling.push_back(read.Int(9));
    pool.Lag.push_back(read.Int(4));
  }
  std::vector<TPoolStats> result;
  for (TPool &pool : pools) {
    TPoolStats &stats = pool.Stats;
    // Both divisions are guarded, so a pool with no lag moves or no searches keeps -1.
    if (pool.LagMoves > 0)
      stats.AverageLagMs = double(pool.LagSum) / double(pool.LagMoves);
    if (pool.Searches > 0)
      stats.AverageDepth = double(pool.DepthSum) / double(pool.Searches);
    stats.MedianEngineMs = Median(pool.Engine);
    stats.MedianHandlingMs = Median(pool.Handling);
    stats.MedianLagMs = Median(pool.Lag);
    result.push_back(stats);
  }
  return result;
}

std::string StatisticsTable(const std::vector<TPoolStats> &pools) {
  std::string table;
  char line[256];
  // The column widths here match the row format below, so the head line sits over its columns.
  std::snprintf(line, sizeof line, "%-20s %6s %7s %14s %6s %8s %6s %9s %9s %9s\n", "pool", "games",
                "score", "W/D/L", "time", "lag", "depth", "engine", "handling", "lag/game");
  table += line;
  for (const TPoolStats &pool : pools) {
    // For example, "rated blitz" or "unrated crazyhouse".
    const std::string name = (pool.Rated ? "rated " : "unrated ") + pool.Type;
    const double score = pool.ScorePercent();
    const std::string wdl = std::to_string(pool.Wins) + "/" + std::to_string(pool.Draws) + "/" +
                            std::to_string(pool.Losses);
    // A figure that is -1 prints as "-".
    char lag[32] = "-", depth[32] = "-", scoreText[32] = "-";
    if (pool.AverageLagMs >= 0)
      std::snprintf(lag, sizeof lag, "%.0fms", pool.AverageLagMs);
    if (pool.AverageDepth >= 0)
      std::snprintf(depth, sizeof depth, "%.1f", pool.AverageDepth);
    if (score >= 0)
      std::snprintf(scoreText, sizeof scoreText, "%.1f%%", score);
    std::snprintf(line, sizeof line, "%-20s %6d %7s %14s %6d %8s %6s %9s %9s %9s\n", name.c_str(),
                  pool.Games, scoreText, wdl.c_str(), pool.TimeLosses, lag, depth,
                  Seconds(pool.MedianEngineMs).c_str(), Seconds(pool.MedianHandlingMs).c_str(),
                  Seconds(pool.MedianLagMs).c_str());
    table += line;
  }
  // With no pools the table is the head line followed by "no games stored".
  if (pools.empty())
    table += "no games stored\n";
  return table;
}

std::string TimeLossText(int64_t spentMs, int64_t engineMs, int64_t lagMs, int64_t handlingMs) {
  if (spentMs <= 0)
    return {};
  // whole is one per cent of the spent time. For example, spent 10000 and engine 7100 give 7100 /
  // 100 = 71, which prints as "71 %". The early return keeps this from dividing by zero.
  const double whole = double(spentMs) / 100.0;
  return "lost on time: engine used " + Percent(double(engineMs) / whole) + ", lag " +
         Percent(double(lagMs) / whole) + ", handling " + Percent(double(handlingMs) / whole);
}
