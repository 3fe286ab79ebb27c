#pragma once
// Moves as text: the coordinate form, the server's form, SAN and the tolerant
// reader of what people and servers type.

#include "chess/position.h"

#include <string>
#include <string_view>

// Coordinate form for engines and books: e2e4, e7e8q; a Chess960 castle is
// king square plus rook square.
std::string MoveToUci(TMove m);
// The form the chess server takes: e2e4, e7e8=q, o-o, o-o-o.
std::string MoveToServer(TMove m);
// SAN of a move legal in pos.
std::string MoveToSan(const TPosition &pos, TMove m);
// Reads the coordinate form, SAN or a loose form of it; m is all zero when
// nothing fits.
[[nodiscard]] bool ParseMove(const TPosition &pos, std::string_view text, TMove &m);
// The tolerant reader behind ParseMove: s is already reduced by SanKey.
[[nodiscard]] bool ParseLooseMove(const TPosition &pos, const TMoveList &legal, std::string_view s,
                                  TMove &m);
// The text with blanks and !#+=? removed and digit zero read as letter O.
std::string SanKey(std::string_view text);
