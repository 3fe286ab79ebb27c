#pragma once
// The clocks around the account's games: the opponent's flag claimed once
// its time is past the margin, and a "date" sent before an idle connection
// is logged out.

#include "ics/session.h"

#include <cstdint>

class TClockWatch {
public:
  static constexpr int64_t KeepAliveMs = 1'200'000;
  static constexpr int64_t FlagMarginMs = 300;

  explicit TClockWatch(TIcsSession &session) : Session(session) {}

  // Each tick while the bot plays.
  void Tick();
  // Earlier moves were put in front of a game's record.
  void OnHistoryAdded(const TIcsGame &game, int plies);
  // The next flag to claim or keep-alive to send; -1: none.
  int64_t NextDeadlineMs() const;

private:
  // The opponent's flag can fall in this game: the account waits for the
  // opponent's move on a running clock, and no claim went out for this move.
  bool Watched(const TIcsGame &game) const;

  TIcsSession &Session;
  int32_t FlagGameId = 0;
  int32_t FlagPly = -1;
};
