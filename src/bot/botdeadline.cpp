// When the engine player next needs the main loop, so that the loop can
// sleep until then.

#include "base/clock.h"
#include "bot/bot.h"

#include <algorithm>

namespace {

void Earliest(int64_t &next, int64_t at) {
  if (at >= 0 && (next < 0 || at < next))
    next = at;
}

} // namespace

int TIcsBot::WakeDescriptor() const {
  return EngineProcess ? EngineProcess->OutputDescriptor() : -1;
}

int64_t TIcsBot::NextDeadlineMs() const {
  int64_t next = -1;
  if (EngineProcess)
    Earliest(next, EngineProcess->NextDeadlineMs());
  if (StopsPending > 0)
    Earliest(next, StopTick + StopTimeoutMs + 1);
  if (!Active)
    return next;
  Earliest(next, Supervisor.NextDeadlineMs());
  const int64_t now = TickMs();
  for (const auto &game : Session.Games) {
    const std::optional<TSide> mine = game->MyColor();
    if (!mine || !game->IsPlaying() || !game->ClockRunning || game->Game.Pos.SideToMove == *mine)
      continue;
    if (game->Serial == FlagGameId && game->Game.PlyCount == FlagPly)
      continue;
    // The flag is claimed once the clock is below -FlagMarginMs.
    Earliest(next, now + std::max<int64_t>(0, game->ClockMs(Opponent(*mine)) + FlagMarginMs + 1));
  }
  if (Session.State == ssOnline)
    Earliest(next, Session.LastSendTick + KeepAliveMs + 1);
  return next;
}
