#pragma once
// The server's board line for a position of a game record, as one player of
// the game sees it, and its answer to "moves N": what the demonstration's
// partner sends and what tests that play the server send.

#include "chess/game.h"
#include "demo/fakefics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sparring {

// Who plays the game and how it is timed.
struct TBoardPlayers {
  int GameNo = 1;
  std::string White = "WhitePlayer";
  std::string Black = "BlackPlayer";
  TSide ViewerSide = TSide::White; // the side of the player the line is written for
  int Minutes = 1;                 // announced time control
  int Increment = 0;               // seconds
  // A server on the original FICS code: clocks and move times in whole seconds.
  bool SecondsClocks = false;
};

// The line for the record's current position. With a last move, the line
// names it (SAN from the record, the server's verbose form, the time it took)
// and the clock is ticking; without one it is a game's first line.
fakefics::TBoardLine BoardLineOf(const TGame &game, const TMove *lastMove,
                                 const TBoardPlayers &players, int64_t whiteMs, int64_t blackMs,
                                 int64_t takenMs);

// The lines of the answer to "moves N" for the record's moves, each with the
// time it took (takenMs per ply, 0 where missing): FICS proper's wording, or
// the original code's with times in whole seconds when players.SecondsClocks
// is set. A record from a set-up position shows that position's board line
// first.
std::vector<std::string> MoveListLines(const TGame &game, const TBoardPlayers &players,
                                       const std::vector<int64_t> &takenMs);

} // namespace sparring
