/*
 * Owns the read-only games opened from the store: Open loads one from its PGN and keeps it, and
 * Forget moves it to Retired.
 */
#include "app/recordedgames.h"

#include "program/recordedgame.h"

#include <algorithm>

TRecordedGames::TRecordedGames() = default;
TRecordedGames::~TRecordedGames() = default;

TIcsGame *TRecordedGames::Open(TIcsSession &session, const TStoredGame &stored,
                               const std::string &pgn, std::string &error) {
  // Cleared before loading, so a forgotten game lives until the next Open, even one that fails.
  Retired.clear();
  auto game = std::make_unique<TRecordedGame>(session);
  if (!game->Load(stored, pgn, error))
    return nullptr;
  Games.push_back(std::move(game));
  return Games.back().get();
}

bool TRecordedGames::Forget(const TIcsGame &game) {
  const auto at = std::find_if(Games.begin(), Games.end(),
                               [&game](const auto &owned) { return owned.get() == &game; });
  if (at == Games.end())
    return false;
  Retired.push_back(std::move(*at));
  Games.erase(at);
  return true;
}
