#pragma once
// Legal move generation, making moves and perft.

#include "chess/position.h"

#include <cstdint>

// Whether `by` attacks s; pins are ignored.
bool IsAttacked(const TPosition &pos, TSquare s, TSide by);
// The king of the side to move is attacked.
bool InCheck(const TPosition &pos);
void GeneratePseudoMoves(const TPosition &pos, TMoveList &list);
// The legal moves, in the order of the pseudo-legal generator.
void GenerateMoves(const TPosition &pos, TMoveList &list);
// The plain legality filter (copy, make, test the king for every move): the
// reference that GenerateMoves must match move for move.
void GenerateMovesByCopy(const TPosition &pos, TMoveList &list);
bool HasLegalMoves(const TPosition &pos);
// Applies a move the generator produced for this very position; checks nothing.
void MakeMove(TPosition &pos, TMove m);
// Leaf count of the legal move tree to the given depth.
uint64_t Perft(const TPosition &pos, int depth);
