/*
 * Holds the supervisor's clocks and counts: a sliding window of restart times, the watch over one
 * running search, and one wait record per game that is to move. The engine player reports each
 * search's start, each engine line and the search's end, and CheckSearch turns silence or the
 * clock floor into one stop and, after the grace, one kill. NextDeadlineMs merges these deadlines
 * through Earliest so the caller can sleep until the soonest.
 */
#include "bot/supervisor.h"

#include <algorithm>

namespace {

// -1 means "none": a negative candidate never replaces anything, and any time replaces none.
void Earliest(int64_t &next, int64_t at) {
  if (at >= 0 && (next < 0 || at < next))
    next = at;
}

} // namespace

bool TEngineSupervisor::TakeRestart(int64_t now) {
  // Expired restarts are dropped first, so only those within the window count; a refused restart
  // is not recorded.
  while (!Restarts.empty() && now - Restarts.front() >= RestartWindowMs)
    Restarts.pop_front();
  if (static_cast<int>(Restarts.size()) >= MaxRestarts)
    return false;
  Restarts.push_back(now);
  return true;
}

int64_t TEngineSupervisor::SilenceMs(int64_t baseMs) {
  if (baseMs < 0)
    return MaxSilenceMs;
  // A 180000 ms base gives 3600; 60000 gives 1200, raised to 1500; 600000 gives 12000, cut to
  // 5000.
  return std::clamp(baseMs * SilencePercent / 100, MinSilenceMs, MaxSilenceMs);
}

int64_t TEngineSupervisor::FloorMs(int64_t baseMs) {
  // There is no upper bound: a 180000 ms base gives 5400, while 10000 gives 300, raised to 1000.
  return std::max(MinFloorMs, baseMs * FloorPercent / 100);
}

void TEngineSupervisor::SearchStarted(int64_t now, int64_t ownClockMs, int64_t baseMs) {
  SearchOn = true;
  LastSign = now;
  Silence = SilenceMs(baseMs);
  // With 20000 ms left and a 5400 ms floor, the stop is due 14600 ms after the start; a clock
  // already below the floor makes it due at once.
  FloorTick = now + std::max<int64_t>(0, ownClockMs - FloorMs(baseMs));
  StopSent = -1;
}

void TEngineSupervisor::EngineSpoke(int64_t now) {
  LastSign = now;
}

void TEngineSupervisor::SearchEnded() {
  SearchOn = false;
  StopSent = -1;
}

TEngineSupervisor::TVerdict TEngineSupervisor::CheckSearch(int64_t now) {
  if (!SearchOn)
    return vdFine;
  if (StopSent >= 0) {
    if (now - StopSent < StopGraceMs)
      return vdFine;
    // Clearing the watch here makes vdKill come only once per search.
    SearchOn = false;
    StopSent = -1;
    return vdKill;
  }
  // Either a silence as long as Silence or reaching FloorTick is enough to send the stop.
  if (now - LastSign < Silence && now < FloorTick)
    return vdFine;
  StopSent = now;
  return vdStop;
}

bool TEngineSupervisor::WatchdogDue(int32_t serial, const std::string &fen, bool served,
                                    int64_t now) {
  TWait &wait = Waiting[serial];
  if (wait.Fen != fen || served || wait.Served) {
    // A new position, or a search that just ended, starts the wait anew.
    wait.Fen = fen;
    wait.Since = now;
  }
  wait.Served = served;
  if (served || now - wait.Since < WatchdogMs)
    return false;
  // Restarting the wait lets the watchdog fire again every WatchdogMs while the game stays
  // unserved.
  wait.Since = now;
  return true;
}

int64_t TEngineSupervisor::NextDeadlineMs() const {
  int64_t next = -1;
  if (SearchOn)
    Earliest(next,
             StopSent >= 0 ? StopSent + StopGraceMs : std::min(LastSign + Silence, FloorTick));
  for (const auto &[serial, wait] : Waiting)
    if (!wait.Served)
      Earliest(next, wait.Since + WatchdogMs);
  return next;
}
