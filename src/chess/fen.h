#pragma once
// Positions to and from FEN.

#include "chess/position.h"

#include <string>
#include <string_view>

extern const std::string StandardFen;

// False when the text is rejected; the position is then unusable. Crazyhouse
// positions carry the pieces in hand after the placement ("...R[Nbp]") and
// mark promoted pieces with "~".
[[nodiscard]] bool ParseFen(std::string_view text, TPosition &pos,
                            TVariant variant = TVariant::Standard);
// The first four FEN fields (no counters, the hand with the placement): equal
// keys are the same position.
std::string PositionKey(const TPosition &pos);
std::string PositionToFen(const TPosition &pos);
