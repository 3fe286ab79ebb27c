#pragma once
// A reproducible game of pseudo-random legal moves, for tests and benchmarks
// that need a long move list.

#include "chess/game.h"
#include "chess/movegen.h"

#include <cstdint>

// Tries seeds in turn until one game lasts the number of plies asked for.
inline void PlayRandomGame(TGame &game, int plies, TVariant variant = TVariant::Standard) {
  for (uint32_t seed = 1;; ++seed) {
    NewGame(game, {}, variant);
    uint32_t state = seed;
    TMoveList legal;
    while (game.PlyCount < plies) {
      GenerateMoves(game.Pos, legal);
      if (legal.Count == 0)
        break;
      state = state * 1664525u + 1013904223u;
      PlayMove(game, legal.Moves[(state >> 8) % legal.Count]);
    }
    if (game.PlyCount == plies)
      return;
  }
}
