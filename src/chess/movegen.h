#pragma once
// Legal move generation, making moves and perft.

#include "chess/position.h"

#include <cstdint>

// Whether `by` attacks s; pins are ignored.
bool IsAttacked(const TPosition &pos, TSquare s, TSide by);
// The king of the side to move is attacked.
bool InCheck(const TPosition &pos);
void GeneratePseudoMoves(const TPosition &pos, TMoveList &list);
// The legal moves under the position's variant, in the order of the
// pseudo-legal generator (drops and king promotions after the rest).
void GenerateMoves(const TPosition &pos, TMoveList &list);
// The legal moves of orthodox chess, whatever the variant: the king is royal,
// nothing is dropped and captures are free.
void GenerateOrthodoxMoves(const TPosition &pos, TMoveList &list);
// The plain legality filter (copy, make, test the king for every move): the
// reference that GenerateOrthodoxMoves must match move for move.
void GenerateMovesByCopy(const TPosition &pos, TMoveList &list);
bool HasLegalMoves(const TPosition &pos);
// Applies a move the generator produced for this very position; checks nothing.
// In crazyhouse it keeps the pieces in hand and the promoted squares too.
void MakeMove(TPosition &pos, TMove m);
// Leaf count of the legal move tree to the given depth.
uint64_t Perft(const TPosition &pos, int depth);
