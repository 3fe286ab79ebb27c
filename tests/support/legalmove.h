#pragma once
// A legal move named by its text in one notation, for tests that script
// moves the way a server or an engine writes them.

#include "chess/movegen.h"
#include "chess/position.h"

#include <string_view>

// The legal move that written(move) spells as text, or the all-zero move.
template <class TWritten>
TMove LegalMoveWritten(const TPosition &pos, std::string_view text, TWritten written) {
  TMoveList legal;
  GenerateMoves(pos, legal);
  for (const TMove &move : legal)
    if (written(move) == text)
      return move;
  return TMove{};
}
