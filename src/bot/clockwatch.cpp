/*
 * Claims the opponent's flag and keeps an idle connection alive; Tick acts and NextDeadlineMs says
 * when it must run next. FlagGameId and FlagPly record the game and move of the last claim, so
 * each opponent move gets at most one claim.
 */
#include "bot/clockwatch.h"

#include "base/clock.h"
#include "bot/botrules.h"

#include <algorithm>

bool TClockWatch::Watched(const TIcsGame &game) const {
  const std::optional<TSide> mine = game.MyColor();
  if (!mine || !game.IsPlaying() || !game.ClockRunning || game.Game.Pos.SideToMove == *mine)
    return false;
  return !(game.Serial == FlagGameId && game.Game.PlyCount == FlagPly);
}

void TClockWatch::Tick() {
  for (const auto &game : Session.Games) {
    // The claim needs the opponent's clock below -300 ms, not merely at zero.
    if (!Watched(*game) || game->ClockMs(Opponent(*game->MyColor())) >= -FlagMarginMs)
      continue;
    FlagGameId = game->Serial;
    FlagPly = game->Game.PlyCount;
    Session.SendCommand("flag", false);
  }
  if (Session.State == ssOnline && TickMs() - Session.LastSendTick > KeepAliveMs)
    Session.SendCommand("date", false);
}

void TClockWatch::OnHistoryAdded(const TIcsGame &game, int plies) {
  // When earlier moves are put in front, the ply count grows, so the remembered claim is moved by
  // the same number.
  if (FlagGameId == game.Serial && FlagPly >= 0)
    FlagPly += plies;
}

int64_t TClockWatch::NextDeadlineMs() const {
  int64_t next = -1;
  const int64_t now = TickMs();
  for (const auto &game : Session.Games) {
    if (!Watched(*game))
      continue;
    // The flag is claimed once the clock is below -FlagMarginMs.
    const int64_t left = game->ClockMs(Opponent(*game->MyColor()));
    // Example: 100 ms left gives now + 401, when the clock reads -301 ms and the claim is due.
    Earliest(next, now + std::max<int64_t>(0, left + FlagMarginMs + 1));
  }
  if (Session.State == ssOnline)
    Earliest(next, Session.LastSendTick + KeepAliveMs + 1);
  return next;
}
