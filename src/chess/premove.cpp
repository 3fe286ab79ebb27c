/*
 * Lists where a piece could go once its side is to move, and settles a waiting premove against the
 * position. PremoveReach clears the list and hands the piece to helpers that all end in AddReach,
 * which drops off-board targets and turns a promoting target into four moves. DecidePremove does
 * not use the reach: it matches the premove against the generated move list.
 */
#include "chess/premove.h"

#include "chess/movegen.h"

#include <cstdlib>

namespace {

// Offsets in the 0x88 layout, 16 per rank and 1 per file; a step off the board sets bit 0x88 or
// leaves 0..127, which OnBoard rejects.
constexpr int KnightSteps[] = {33, 31, 18, 14, -14, -18, -31, -33};
constexpr int KingSteps[] = {1, -1, 16, -16, 17, 15, -15, -17};
constexpr int DiagonalSteps[] = {17, 15, -15, -17};
constexpr int StraightSteps[] = {1, -1, 16, -16};

void AddReach(TMoveList &list, TSquare from, TSquare to, bool promotes) {
  if (!OnBoard(to))
    return;
  if (!promotes) {
    list.Add(TMove{uint8_t(from), uint8_t(to), 0, 0});
    return;
  }
  for (int kind : {ptQueen, ptKnight, ptRook, ptBishop})
    list.Add(TMove{uint8_t(from), uint8_t(to), uint8_t(kind), 0});
}

void AddLines(TMoveList &list, TSquare from, const int (&steps)[4]) {
  for (int step : steps)
    for (TSquare to = from + step; OnBoard(to); to += step)
      AddReach(list, from, to, false);
}

void AddPawnReach(TMoveList &list, TSquare from, TSide side) {
  const int forward = side == TSide::White ? 16 : -16;
  const int startRank = side == TSide::White ? 1 : 6;
  const int lastRank = side == TSide::White ? 7 : 0;
  const bool promotes = RankOf(from + forward) == lastRank;
  AddReach(list, from, from + forward, promotes);
  if (RankOf(from) == startRank)
    AddReach(list, from, from + 2 * forward, false);
  // Both diagonals are listed whether or not an enemy stands there; on the a or h file one falls
  // off the board, e.g. a2 (16) + 16 - 1 = 31 has bit 0x08 set.
  AddReach(list, from, from + forward - 1, promotes);
  AddReach(list, from, from + forward + 1, promotes);
}

void AddCastlingReach(const TPosition &pos, TMoveList &list, TSquare from, TSide side) {
  const int home = HomeRank(side);
  // Castling targets go only to a king on its e-file home square outside Chess960; the rook and
  // the squares between are not checked.
  if (from != MakeSquare(4, home) || pos.Chess960)
    return;
  // Two bits per side: after the shift bit 0 is the king side and bit 1 the queen side, e.g.
  // crBlackKingside 4 >> 2 = 1.
  const int rights = pos.Castling >> (2 * Index(side));
  if (rights & 1)
    AddReach(list, from, MakeSquare(6, home), false);
  if (rights & 2)
    AddReach(list, from, MakeSquare(2, home), false);
}

} // namespace

void PremoveReach(const TPosition &pos, TSquare from, TMoveList &list) {
  list.Count = 0;
  if (!OnBoard(from) || pos.Board[from] == 0)
    return;
  const int piece = pos.Board[from];
  const TSide side = OwnerOf(piece);
  switch (std::abs(piece)) {
  case ptPawn:
    AddPawnReach(list, from, side);
    break;
  case ptKnight:
    for (int step : KnightSteps)
      AddReach(list, from, from + step, false);
    break;
  case ptBishop:
    AddLines(list, from, DiagonalSteps);
    break;
  case ptRook:
    AddLines(list, from, StraightSteps);
    break;
  case ptQueen:
    AddLines(list, from, DiagonalSteps);
    AddLines(list, from, StraightSteps);
    break;
  case ptKing:
    for (int step : KingSteps)
      AddReach(list, from, from + step, false);
    AddCastlingReach(pos, list, from, side);
    break;
  default:
    break;
  }
}

TPremoveDecision DecidePremove(const TPosition &pos, const std::optional<TMove> &premove,
                               TSide userSide, bool enginePlays) {
  if (!premove)
    return {};
  // The engine check comes before the turn check, so the premove is dropped even while the
  // opponent is still to move.
  if (enginePlays)
    return {pvDrop, {}};
  if (pos.SideToMove != userSide)
    return {};
  // Moves without promotion have Promotion 0 and match on squares alone; a premove e7e8 with no
  // kind picks the listed e7e8 that promotes to a queen (5).
  const int promotion = premove->Promotion ? premove->Promotion : ptQueen;
  TMoveList legal;
  GenerateMoves(pos, legal);
  for (const TMove &move : legal)
    if (move.From == premove->From && move.To == premove->To &&
        (move.Promotion == 0 || move.Promotion == promotion))
      return {pvPlay, move};
  return {pvDrop, {}};
}
