#pragma once
// The account's figures per pool (game type × rated) from the game store.

#include <cstdint>
#include <string>
#include <vector>

class TGameStore;

struct TPoolStats {
  std::string Type;
  bool Rated = false;
  int32_t Games = 0; // finished or not
  int32_t Wins = 0;
  int32_t Draws = 0;
  int32_t Losses = 0;
  int32_t TimeLosses = 0;
  double AverageLagMs = -1; // per move of the account's; -1: none measured
  double AverageDepth = -1; // per engine search; -1: none
  // Per game: the middle value of the account's time in each part.
  int64_t MedianEngineMs = 0;
  int64_t MedianHandlingMs = 0;
  int64_t MedianLagMs = 0;

  // The account's points in per cent of its decided games; -1 without any.
  double ScorePercent() const;
};

// Games that started at or after sinceUnix, pools ordered by type, rated first.
std::vector<TPoolStats> PoolStatistics(TGameStore &store, int64_t sinceUnix);

// The figures as a text table, one pool a line under a head line.
std::string StatisticsTable(const std::vector<TPoolStats> &pools);

// "lost on time: engine used 71 %, lag 18 %, handling 0.1 %"; empty when
// the game spent no measured time.
std::string TimeLossText(int64_t spentMs, int64_t engineMs, int64_t lagMs, int64_t handlingMs);
