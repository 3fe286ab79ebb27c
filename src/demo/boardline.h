#pragma once
// The server's board line for a position of a game record, as one player of
// the game sees it: what the demonstration's partner sends and what tests
// that play the server send.

#include "chess/game.h"
#include "demo/fakefics.h"

#include <cstdint>
#include <string>

namespace sparring {

// Who plays the game and how it is timed.
struct TBoardPlayers {
  int GameNo = 1;
  std::string White = "WhitePlayer";
  std::string Black = "BlackPlayer";
  int ViewerSide = 0; // the side of the player the line is written for
  int Minutes = 1;    // announced time control
  int Increment = 0;  // seconds
  // A server on the original FICS code: clocks and move times in whole seconds.
  bool SecondsClocks = false;
};

// The line for the record's current position. With a last move, the line
// names it (SAN from the record, the server's verbose form, the time it took)
// and the clock is ticking; without one it is a game's first line.
fakefics::TBoardLine BoardLineOf(const TGame &game, const TMove *lastMove,
                                 const TBoardPlayers &players, int64_t whiteMs, int64_t blackMs,
                                 int64_t takenMs);

} // namespace sparring
