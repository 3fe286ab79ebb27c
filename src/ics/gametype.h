#pragma once
// What a server game type ("blitz", "crazyhouse", "wild/fr") means for the
// rules a board and the engine play by.

#include "chess/position.h"

#include <optional>
#include <string>
#include <string_view>

struct TGameRules {
  TVariant Variant = TVariant::Standard;
  bool Chess960 = false;
  // The PGN "Variant" tag; empty for orthodox chess.
  std::string PgnVariant;
};

// Empty for a type whose rules we do not play (atomic, bughouse) or do not
// know. The wild types 0 to 5, 8 and 8a are orthodox chess from the server's
// start position.
std::optional<TGameRules> GameRulesOf(std::string_view gameType);
// The type named in a game start line's message ("Creating rated crazyhouse
// match." gives "crazyhouse"); empty when the message names none.
std::string GameTypeOfStartLine(std::string_view message);
