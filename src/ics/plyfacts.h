#pragma once
// What is known of one ply of a server game beside its move: the clock the
// board line showed after it and, for the engine's moves, how it was found.

#include <cstdint>
#include <string>

struct TPlyFacts {
  int64_t ClockMs = -1; // the mover's clock after the move; -1: not known
  bool ByEngine = false;
  bool Book = false;
  int32_t Depth = 0;
  std::string Score;
  int64_t Nodes = -1;
  int64_t ThinkMs = -1;
  // Board line received to move sent, less the search: our own delay.
  int64_t HandlingMs = -1;
};
