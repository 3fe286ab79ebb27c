#pragma once
// Where a sound is chosen: the rule that maps what a board line or the end of
// a game did to one of the program's sounds.

#include "chess/game.h"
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
