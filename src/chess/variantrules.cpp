/*
 * Rules that set the variants apart from orthodox chess: the move list of each variant and the
 * crazyhouse bookkeeping of hands and promoted pieces. GenerateVariantMoves starts from the
 * orthodox or the pseudo-legal list and reshapes it: drops are added for crazyhouse, king
 * promotions for suicide, and suicide and losers keep only captures when there is one.
 * KeepCapturedInHand reads the captured piece and the mover from the position, so it runs before
 * the move changes the board.
 */
#include "chess/variantrules.h"

#include "chess/movegen.h"

#include <cstdlib>

namespace {

// Captures are compacted to the front in their order; with no capture the list stays whole, since
// nothing forces a capture then.
void KeepCapturesIfAny(TMoveList &list) {
  int kept = 0;
  for (int i = 0; i < list.Count; ++i)
    if (list.Moves[i].Flags & mfCapture)
      list.Moves[kept++] = list.Moves[i];
  if (kept > 0)
    list.Count = kept;
}

// A pawn may also become a king in suicide.
void AddKingPromotions(TMoveList &list) {
  // The count is taken first so the appended king promotions are not scanned again.
  const int count = list.Count;
  for (int i = 0; i < count; ++i) {
    TMove m = list.Moves[i];
    if (m.Promotion == ptQueen) {
      m.Promotion = ptKing;
      list.Add(m);
    }
  }
}

// A drop shields the king only by standing in the way, so in check each empty
// square is tried once with a placeholder piece, whatever kind lands there.
void AddDrops(const TPosition &pos, TMoveList &list) {
  const TSide side = pos.SideToMove;
  const auto &hand = pos.Hand[side];
  bool any = false;
  for (int kind = ptPawn; kind <= ptQueen; ++kind)
    any |= hand[kind] > 0;
  if (!any)
    return;
  const TSide enemy = Opponent(side);
  const TSquare king = pos.KingSquare[side];
  // With no king on the board nothing counts as check. In double check, or a check by a knight or
  // pawn, no single square shields, so no drop is offered.
  const bool inCheck = OnBoard(king) && IsAttacked(pos, king, enemy);
  TPosition scratch = pos;
  const int8_t placeholder = int8_t(side == TSide::White ? ptKnight : -ptKnight);
  for (TSquare to = 0; to < 128; ++to) {
    if (!OnBoard(to) || pos.Board[to] != 0)
      continue;
    if (inCheck) {
      scratch.Board[to] = placeholder;
      const bool shields = !IsAttacked(scratch, king, enemy);
      // The square is emptied again so each test sees only one added piece.
      scratch.Board[to] = 0;
      if (!shields)
        continue;
    }
    const bool pawnRankOk = RankOf(to) != 0 && RankOf(to) != 7;
    for (int kind = ptPawn; kind <= ptQueen; ++kind)
      if (hand[kind] > 0 && (kind != ptPawn || pawnRankOk))
        list.Add({uint8_t(kind), uint8_t(to), 0, mfDrop});
  }
}

} // namespace

std::string_view VariantName(TVariant variant) {
  switch (variant) {
  case TVariant::Crazyhouse:
    return "crazyhouse";
  case TVariant::Suicide:
    return "suicide";
  case TVariant::Losers:
    return "losers";
  case TVariant::Standard:
    break;
  }
  return "chess";
}

int PieceCount(const TPosition &pos, TSide side) {
  int count = 0;
  for (TSquare s = 0; s < 128; ++s)
    if (OnBoard(s) && pos.Board[s] != 0 && OwnerOf(pos.Board[s]) == side)
      ++count;
  return count;
}

bool SideIsBare(const TPosition &pos, TSide side) {
  if (pos.Variant != TVariant::Suicide && pos.Variant != TVariant::Losers)
    return false;
  // Suicide counts the king as a piece; in losers a side left with only its king is bare.
  const bool kingCounts = pos.Variant == TVariant::Suicide;
  for (TSquare s = 0; s < 128; ++s) {
    const int piece = OnBoard(s) ? pos.Board[s] : 0;
    if (piece != 0 && OwnerOf(piece) == side && (kingCounts || std::abs(piece) != ptKing))
      return false;
  }
  return true;
}

void GenerateVariantMoves(const TPosition &pos, TMoveList &list) {
  switch (pos.Variant) {
  case TVariant::Standard:
    GenerateOrthodoxMoves(pos, list);
    break;
  case TVariant::Crazyhouse:
    GenerateOrthodoxMoves(pos, list);
    AddDrops(pos, list);
    break;
  case TVariant::Suicide:
  case TVariant::Losers:
    // A bare side ends the game, so the list is emptied before any generator runs.
    if (SideIsBare(pos, TSide::White) || SideIsBare(pos, TSide::Black)) {
      list.Count = 0;
      return;
    }
    if (pos.Variant == TVariant::Suicide) {
      GeneratePseudoMoves(pos, list);
      AddKingPromotions(list);
    } else {
      GenerateOrthodoxMoves(pos, list);
    }
    KeepCapturesIfAny(list);
    break;
  }
}

void PlaceDroppedPiece(TPosition &pos, TMove m) {
  const TSide side = pos.SideToMove;
  const int kind = m.From;
  pos.Board[m.To] = int8_t(side == TSide::White ? kind : -kind);
  if (kind >= ptPawn && kind <= ptQueen && pos.Hand[side][kind] > 0)
    --pos.Hand[side][kind];
}

void KeepCapturedInHand(TPosition &pos, TMove m) {
  const TSide side = pos.SideToMove;
  if (m.Flags & mfCapture) {
    // White taking en passant on e6 (84) removes the pawn on e5 (84 - 16 = 68).
    const TSquare taken = (m.Flags & mfEnPassant) ? m.To + (side == TSide::White ? -16 : 16) : m.To;
    const uint64_t takenBit = SquareBit(taken);
    // A promoted piece returns as a pawn: a queen promoted on d8 and then taken adds one pawn to
    // the taker's hand; a king adds nothing.
    const int kind = (pos.Promoted & takenBit) ? ptPawn : std::abs(pos.Board[taken]);
    if (kind >= ptPawn && kind <= ptQueen && pos.Hand[side][kind] < 255)
      ++pos.Hand[side][kind];
    // The captured square's bit is cleared before the mover's bit moves there, so a promoted piece
    // that captures keeps its mark on the new square.
    pos.Promoted &= ~takenBit;
  }
  const uint64_t fromBit = SquareBit(m.From);
  if (pos.Promoted & fromBit)
    pos.Promoted = (pos.Promoted & ~fromBit) | SquareBit(m.To);
  if (m.Promotion != 0)
    pos.Promoted |= SquareBit(m.To);
}
