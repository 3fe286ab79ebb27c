#pragma once
// The move rules of crazyhouse, suicide and losers on top of orthodox chess.

#include "chess/position.h"

#include <string_view>

// The name engines and PGN know the variant by: "chess", "crazyhouse",
// "suicide", "losers".
std::string_view VariantName(TVariant variant);
// The legal moves of a variant position. No side moves once the game is
// decided by material: in suicide when a side has no pieces, in losers when a
// side has only its king.
void GenerateVariantMoves(const TPosition &pos, TMoveList &list);
// Whether a side has lost the material the variant's goal counts.
bool SideIsBare(const TPosition &pos, TSide side);
// Number of pieces of a side on the board, its king included.
int PieceCount(const TPosition &pos, TSide side);
// Crazyhouse bookkeeping, called by MakeMove: a drop puts the piece from hand
// on the board; any other move first takes the captured piece into hand (a
// promoted one as a pawn) and carries the promoted mark along.
void PlaceDroppedPiece(TPosition &pos, TMove m);
void KeepCapturedInHand(TPosition &pos, TMove m);
