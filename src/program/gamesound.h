#pragma once
// Where a sound is chosen: the rule that maps what a board line or the end of
// a game did to one of the program's sounds.

#include "chess/game.h"
#include "services/settings.h"
#include "services/sound.h"

#include <cstdint>
#include <optional>

// What one update did to a game's record.
struct TGameUpdate {
  const TGame &Game;          // the record after the update
  int32_t PlysBefore = 0;     // the record's length before it
  bool Ended = false;         // the game has just ended
  bool MoverIsEngine = false; // the computer account made the new move
};

// The game's end sounds; one new move sounds by what it did, the strongest
// first: check, promotion, capture, castling, then the engine's or any other
// move. A record that restarted or jumped (takeback, examining, a first look)
// is no move and stays silent.
std::optional<TSound> SoundForUpdate(const TGameUpdate &update);

// Whether a game's sounds are heard: the user's own game unless game sounds
// are off; another game only while its tab is the selected one, and only
// when the choice is the selected tab.
bool GameIsHeard(TGameSounds choice, bool ownGame, bool selected);

// The user's clock ticks once a second under this.
constexpr int64_t LowTimeMs = 10'000;
// The second a low-time tick stands for (9 .. 0 while the clock shows
// 9.x .. 0.x), or -1 when no tick is due at this clock reading.
int LowTimeSecond(int64_t clockMs);
