/*
 * Generates and applies chess moves on a 0x88 board, where a square is rank times 16 plus file and
 * a piece is a signed kind, positive for White and negative for Black. GeneratePseudoMoves walks
 * the board rank by rank, file by file, and appends castles last. GenerateMovesByCopy and
 * GenerateOrthodoxMoves then drop any move that leaves the mover's king attacked, and both rely on
 * IsAttacked. GenerateMoves sends Standard positions to the orthodox filter and every other
 * variant to GenerateVariantMoves. MakeMove updates the board, king squares, castling rights, en
 * passant square, clocks and side to move in place. Perft copies the position before each
 * MakeMove.
 */
#include "chess/movegen.h"

#include "chess/position.h"
#include "chess/variantrules.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace {

// Offsets are 0x88 steps, where 16 is one rank up and 1 is one file right, so 33 is two ranks up
// and one file right.
constexpr int KnightOffsets[8] = {33, 31, 18, 14, -14, -18, -31, -33};
// This table also serves as the queen's eight ray directions.
constexpr int KingOffsets[8] = {1, -1, 16, -16, 15, 17, -15, -17};
constexpr int DiagonalRays[4] = {15, 17, -15, -17};
constexpr int StraightRays[4] = {1, -1, 16, -16};
// Promotions are added in this order, queen first.
constexpr uint8_t PromotionOrder[4] = {ptQueen, ptRook, ptBishop, ptKnight};

// For a 0x88 square difference (+119), whether the two squares share a file,
// rank or diagonal: only a piece on such a line can shield its king.
constexpr std::array<bool, 239> LineTable = [] {
  // Each direction times 1 to 7 covers every distance along a line. In 0x88 a difference fixes its
  // direction: e1 (4) minus e8 (116) is -112, which is index 7, set from -16 times 7. The 239
  // entries hold differences -119 to 119.
  std::array<bool, 239> table{};
  for (int dir : KingOffsets)
    for (int step = 1; step < 8; ++step)
      table[dir * step + 119] = true;
  return table;
}();

bool OnLine(TSquare a, TSquare b) {
  // Both squares must be on the board, so a - b + 119 stays within 0 to 238.
  return LineTable[a - b + 119];
}

// Saturates at the int32 maximum instead of overflowing.
void Increment(int32_t &counter) {
  if (counter < std::numeric_limits<int32_t>::max())
    ++counter;
}

void AddPawnMove(TMoveList &list, TSquare from, TSquare to, uint8_t flags) {
  // Rank 7 or 0 is the last rank. Each promotion kind becomes its own move with the same flags, so
  // a capturing promotion gives four capturing moves.
  if (RankOf(to) == 7 || RankOf(to) == 0) {
    for (uint8_t kind : PromotionOrder)
      list.Add({uint8_t(from), uint8_t(to), kind, flags});
  } else {
    list.Add({uint8_t(from), uint8_t(to), 0, flags});
  }
}

void AddPawnMoves(const TPosition &pos, TSquare from, TSide side, TMoveList &list) {
  const int forward = side == TSide::White ? 16 : -16;
  const TSquare ahead = from + forward;
  // The double push is tried only inside this branch, so a piece on the first square ahead blocks
  // both pushes.
  if (OnBoard(ahead) && pos.Board[ahead] == 0) {
    AddPawnMove(list, from, ahead, 0);
    // secondRank is the pawn's starting rank, index 1 for White and 6 for Black.
    const int secondRank = side == TSide::White ? 1 : 6;
    const TSquare twoAhead = ahead + forward;
    if (RankOf(from) == secondRank && OnBoard(twoAhead) && pos.Board[twoAhead] == 0)
      list.Add({uint8_t(from), uint8_t(twoAhead), 0, mfDoublePush});
  }
  for (int sideStep : {-1, 1}) {
    const TSquare target = ahead + sideStep;
    if (!OnBoard(target))
      continue;
    const int piece = pos.Board[target];
    // The sign test finds an enemy piece: for White a negative piece is a target, for Black a
    // positive one. En passant is tried only when no enemy stands on the target.
    if (piece != 0 && (piece < 0) != (side == TSide::Black))
      AddPawnMove(list, from, target, mfCapture);
    else if (target == pos.EpSquare)
      list.Add({uint8_t(from), uint8_t(target), 0, mfCapture | mfEnPassant});
  }
}

void AddStepMoves(const TPosition &pos, TSquare from, TSide side, const int (&offsets)[8],
                  TMoveList &list) {
  // Used for knights and kings: each on-board target that is empty or holds an enemy gives one
  // move.
  for (int offset : offsets) {
    const TSquare to = from + offset;
    if (!OnBoard(to))
      continue;
    const int piece = pos.Board[to];
    if (piece == 0)
      list.Add({uint8_t(from), uint8_t(to), 0, 0});
    else if ((piece < 0) != (side == TSide::Black))
      list.Add({uint8_t(from), uint8_t(to), 0, mfCapture});
  }
}

// Templated on the ray count so that the four-ray bishop and rook tables and the eight-ray
// KingOffsets used for the queen share one walker.
template <size_t N>
void AddRayMoves(const TPosition &pos, TSquare from, TSide side, const int (&rays)[N],
                 TMoveList &list) {
  for (int dir : rays) {
    for (TSquare to = from + dir; OnBoard(to); to += dir) {
      const int piece = pos.Board[to];
      // An empty square extends the ray. The first occupied square stops it, after a capture if
      // the piece is an enemy.
      if (piece == 0) {
        list.Add({uint8_t(from), uint8_t(to), 0, 0});
        continue;
      }
      if ((piece < 0) != (side == TSide::Black))
        list.Add({uint8_t(from), uint8_t(to), 0, mfCapture});
      break;
    }
  }
}

bool SquaresEmpty(const TPosition &pos, std::initializer_list<TSquare> squares) {
  for (TSquare s : squares)
    if (pos.Board[s] != 0)
      return false;
  return true;
}

bool SquaresSafe(const TPosition &pos, std::initializer_list<TSquare> squares, TSide enemy) {
  for (TSquare s : squares)
    if (IsAttacked(pos, s, enemy))
      return false;
  return true;
}

// Only the rights bits vouch for the king and rook. The king is taken to stand on the e-file of
// its home rank and the rooks in the corners.
void AddStandardCastles(const TPosition &pos, TSide side, TMoveList &list) {
  const TSide enemy = Opponent(side);
  const TSquare e = MakeSquare(4, HomeRank(side));
  const int kingRight = side == TSide::White ? crWhiteKingside : crBlackKingside;
  const int queenRight = side == TSide::White ? crWhiteQueenside : crBlackQueenside;
  // Kingside castling needs f and g empty, and e, f and g unattacked.
  if ((pos.Castling & kingRight) && SquaresEmpty(pos, {e + 1, e + 2}) &&
      SquaresSafe(pos, {e, e + 1, e + 2}, enemy))
    list.Add({uint8_t(e), uint8_t(e + 2), 0, mfCastle});
  // Queenside castling needs b, c and d empty, but only e, d and c must be unattacked, because
  // only the rook crosses the b-file square.
  if ((pos.Castling & queenRight) && SquaresEmpty(pos, {e - 1, e - 2, e - 3}) &&
      SquaresSafe(pos, {e, e - 1, e - 2}, enemy))
    list.Add({uint8_t(e), uint8_t(e - 2), 0, mfCastle});
}

// A Chess960 castle is encoded as king square to rook square. The right's bit is
// 2*Index(side)+wing, with wing 0 kingside and wing 1 queenside, and RookFile gives that rook's
// starting file.
void AddChess960Castles(const TPosition &pos, TSide side, TMoveList &list) {
  const TSquare king = pos.KingSquare[side];
  const int home = HomeRank(side);
  if (!OnBoard(king) || RankOf(king) != home)
    return;
  const int ownRook = side == TSide::White ? ptRook : -ptRook;
  for (int wing = 0; wing < 2; ++wing) {
    const int right = 2 * Index(side) + wing;
    if (!(pos.Castling & (1 << right)))
      continue;
    const TSquare rook = MakeSquare(pos.RookFile[right] & 7, home);
    if (pos.Board[rook] != ownRook)
      continue;
    const TSquare kingTo = MakeSquare(wing == 0 ? 6 : 2, home);
    const TSquare rookTo = MakeSquare(wing == 0 ? 5 : 3, home);
    // Every square between the outermost of king, rook and their targets must be empty, apart from
    // the castling king and rook themselves. For example, king b1 and rook a1 castling queenside
    // go to c1 and d1, so a1 to d1 is scanned and c1 and d1 must be empty.
    int low = std::min(std::min(king, rook), std::min(kingTo, rookTo));
    int high = std::max(std::max(king, rook), std::max(kingTo, rookTo));
    bool clear = true;
    // Squares of one rank have consecutive numbers, so this loop stays on the home rank.
    for (TSquare s = low; s <= high && clear; ++s)
      clear = s == king || s == rook || pos.Board[s] == 0;
    if (!clear)
      continue;
    bool safe = true;
    // Every square of the king's path, both ends included, must be unattacked. For b1 to c1 that
    // is b1 and c1.
    for (TSquare s = std::min(king, kingTo); s <= std::max(king, kingTo) && safe; ++s)
      safe = !IsAttacked(pos, s, Opponent(side));
    if (safe)
      list.Add({uint8_t(king), uint8_t(rook), 0, mfCastle});
  }
}

// The king of the side that just moved is safe in the position after it.
bool MoverKingSafe(const TPosition &after) {
  // After MakeMove the side to move is the mover's opponent, so the mover's king is tested against
  // the new side to move.
  const TSide mover = Opponent(after.SideToMove);
  return !IsAttacked(after, after.KingSquare[mover], after.SideToMove);
}

} // namespace

std::string SquareName(TSquare s) {
  if (!OnBoard(s))
    return "-";
  // For example, square 0 gives "a1".
  return {char('a' + FileOf(s)), char('1' + RankOf(s))};
}

TSquare ParseSquare(std::string_view text) {
  // Only lowercase files and ranks 1 to 8 are accepted. Characters after the first two are
  // ignored.
  if (text.size() < 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    return NoSquare;
  return MakeSquare(text[0] - 'a', text[1] - '1');
}

bool IsAttacked(const TPosition &pos, TSquare s, TSide by) {
  if (!OnBoard(s))
    return false;
  const auto &board = pos.Board;
  const int sign = by == TSide::White ? 1 : -1;
  // A pawn of `by` attacks s from one rank behind it in its own direction, one file to either
  // side: a White pawn from below (-16), a Black pawn from above.
  const int pawnFrom = by == TSide::White ? -16 : 16;
  for (int sideStep : {-1, 1}) {
    const TSquare from = s + pawnFrom + sideStep;
    if (OnBoard(from) && board[from] == sign * ptPawn)
      return true;
  }
  // The knight and king tables both have eight entries, so one loop tests both.
  for (int i = 0; i < 8; ++i) {
    const TSquare knight = s + KnightOffsets[i];
    if (OnBoard(knight) && board[knight] == sign * ptKnight)
      return true;
    const TSquare king = s + KingOffsets[i];
    if (OnBoard(king) && board[king] == sign * ptKing)
      return true;
  }
  for (int dir : DiagonalRays) {
    TSquare t = s + dir;
    // The walk slides to the first occupied square, since only that piece can attack along the
    // ray.
    while (OnBoard(t) && board[t] == 0)
      t += dir;
    if (OnBoard(t) && (board[t] == sign * ptBishop || board[t] == sign * ptQueen))
      return true;
  }
  for (int dir : StraightRays) {
    TSquare t = s + dir;
    while (OnBoard(t) && board[t] == 0)
      t += dir;
    if (OnBoard(t) && (board[t] == sign * ptRook || board[t] == sign * ptQueen))
      return true;
  }
  return false;
}

bool InCheck(const TPosition &pos) {
  // Suicide has no royal king, so no position there counts as check.
  if (pos.Variant == TVariant::Suicide)
    return false;
  const TSide side = pos.SideToMove;
  return IsAttacked(pos, pos.KingSquare[side], Opponent(side));
}

void GeneratePseudoMoves(const TPosition &pos, TMoveList &list) {
  // Count is reset, so a list can be reused across calls.
  list.Count = 0;
  const TSide side = pos.SideToMove;
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      const TSquare from = MakeSquare(file, rank);
      const int piece = pos.Board[from];
      if (piece == 0 || (piece < 0) != (side == TSide::Black))
        continue;
      switch (std::abs(piece)) {
      case ptPawn:
        AddPawnMoves(pos, from, side, list);
        break;
      case ptKnight:
        AddStepMoves(pos, from, side, KnightOffsets, list);
        break;
      case ptBishop:
        AddRayMoves(pos, from, side, DiagonalRays, list);
        break;
      case ptRook:
        AddRayMoves(pos, from, side, StraightRays, list);
        break;
      case ptQueen:
        AddRayMoves(pos, from, side, KingOffsets, list);
        break;
      case ptKing:
        AddStepMoves(pos, from, side, KingOffsets, list);
        break;
      }
    }
  }
  // Castles come after all piece moves.
  if (pos.Chess960)
    AddChess960Castles(pos, side, list);
  else
    AddStandardCastles(pos, side, list);
}

void GenerateMovesByCopy(const TPosition &pos, TMoveList &list) {
  GeneratePseudoMoves(pos, list);
  int kept = 0;
  // The list is compacted in place. kept never passes i, so no move is overwritten before it is
  // read.
  for (int i = 0; i < list.Count; ++i) {
    TPosition after = pos;
    MakeMove(after, list.Moves[i]);
    if (MoverKingSafe(after))
      list.Moves[kept++] = list.Moves[i];
  }
  list.Count = kept;
}

// Gives exactly the moves of GenerateMovesByCopy. Most moves cannot expose
// their own king at all: when the side is not in check, a piece that does not
// stand on a line with its king can move freely. The others are tried on one
// scratch board (a move's own piece only blocks, so its kind does not matter);
// castles and en passant, which move two pieces, get the full copy-make test.
void GenerateOrthodoxMoves(const TPosition &pos, TMoveList &list) {
  GeneratePseudoMoves(pos, list);
  const TSide side = pos.SideToMove;
  const TSide enemy = Opponent(side);
  const TSquare king = pos.KingSquare[side];
  const bool kingOnBoard = OnBoard(king);
  // When the king is missing, inCheck is false and the shortcut below keeps every non-king move.
  const bool inCheck = kingOnBoard && IsAttacked(pos, king, enemy);
  // The scratch board is edited for one test and restored right after, so it equals pos at the
  // start of every iteration.
  TPosition scratch = pos;
  int kept = 0;
  for (int i = 0; i < list.Count; ++i) {
    const TMove m = list.Moves[i];
    bool legal;
    // Castles and en passant move or remove a second piece, which a one-square scratch edit would
    // miss. En passant, for example, takes two pawns off the king's rank at once.
    if (m.Flags & (mfCastle | mfEnPassant)) {
      TPosition after = pos;
      MakeMove(after, m);
      legal = MoverKingSafe(after);
    } else if (std::abs(pos.Board[m.From]) == ptKing) {
      // The king is lifted from its square so that a slider checking along the line it retreats on
      // still sees through to m.To. What stands on m.To does not matter to IsAttacked.
      const int8_t piece = scratch.Board[m.From];
      scratch.Board[m.From] = 0;
      legal = !IsAttacked(scratch, m.To, enemy);
      scratch.Board[m.From] = piece;
    } else if (!kingOnBoard || (!inCheck && !OnLine(m.From, king))) {
      legal = true;
    } else {
      // The piece is moved on scratch, overwriting any captured piece, and the king square is
      // tested; both squares are then restored.
      const int8_t piece = scratch.Board[m.From];
      const int8_t captured = scratch.Board[m.To];
      scratch.Board[m.To] = piece;
      scratch.Board[m.From] = 0;
      legal = !IsAttacked(scratch, king, enemy);
      scratch.Board[m.From] = piece;
      scratch.Board[m.To] = captured;
    }
    if (legal)
      list.Moves[kept++] = m;
  }
  list.Count = kept;
}

void GenerateMoves(const TPosition &pos, TMoveList &list) {
  if (pos.Variant == TVariant::Standard)
    GenerateOrthodoxMoves(pos, list);
  else
    GenerateVariantMoves(pos, list);
}

bool HasLegalMoves(const TPosition &pos) {
  TMoveList list;
  GenerateMoves(pos, list);
  return list.Count > 0;
}

void MakeMove(TPosition &pos, TMove m) {
  const TSide side = pos.SideToMove;
  if (pos.Variant == TVariant::Crazyhouse) {
    // In a drop, From holds the dropped kind, not a square, so comparing it with ptPawn decides
    // whether the fifty-move clock resets. A drop returns here without touching castling rights.
    if (m.Flags & mfDrop) {
      PlaceDroppedPiece(pos, m);
      if (m.From == ptPawn)
        pos.HalfmoveClock = 0;
      else
        Increment(pos.HalfmoveClock);
      pos.EpSquare = NoSquare;
      if (side == TSide::Black)
        Increment(pos.FullmoveNumber);
      pos.SideToMove = Opponent(side);
      return;
    }
    // This is called before the board changes, while any captured piece still stands on m.To.
    KeepCapturedInHand(pos, m);
  }
  const int forward = side == TSide::White ? 16 : -16;
  const int piece = pos.Board[m.From];
  // Any pawn move or capture resets the halfmove clock. Every other move raises it by one,
  // saturating.
  if (std::abs(piece) == ptPawn || (m.Flags & mfCapture))
    pos.HalfmoveClock = 0;
  else
    Increment(pos.HalfmoveClock);

  // The king goes to c or g and the rook to d or f. Both origins are cleared before placing,
  // because a target may equal an origin: a king on g1 castling kingside stays on g1.
  if (pos.Chess960 && (m.Flags & mfCastle)) {
    const int home = HomeRank(side);
    // The move runs king to rook, so a rook on a lower square means queenside.
    const bool queenSide = m.From >= m.To;
    const int8_t king = pos.Board[m.From];
    const int8_t rook = pos.Board[m.To];
    pos.Board[m.From] = 0;
    pos.Board[m.To] = 0;
    const TSquare kingTo = MakeSquare(queenSide ? 2 : 6, home);
    pos.Board[kingTo] = king;
    pos.Board[MakeSquare(queenSide ? 3 : 5, home)] = rook;
    pos.KingSquare[side] = kingTo;
    // Both rights of the side are cleared: bit 2*Index(side) and the one above it.
    pos.Castling &= ~(3 << (2 * Index(side)));
    pos.EpSquare = NoSquare;
    if (side == TSide::Black)
      Increment(pos.FullmoveNumber);
    pos.SideToMove = Opponent(side);
    return;
  }

  pos.Board[m.To] = int8_t(piece);
  pos.Board[m.From] = 0;
  // The pawn taken en passant stands one rank behind the target, as seen from the mover's side.
  if (m.Flags & mfEnPassant)
    pos.Board[m.To - forward] = 0;
  // Promotion holds a positive kind, negated here for Black.
  if (m.Promotion != 0)
    pos.Board[m.To] = int8_t(side == TSide::White ? m.Promotion : -m.Promotion);
  if (!pos.Chess960 && (m.Flags & mfCastle)) {
    // The rook comes from the h-file (From+3) to f (From+1), or from the a-file (From-4) to d
    // (From-1).
    const TSquare rookFrom = m.From < m.To ? m.From + 3 : m.From - 4;
    const TSquare rookTo = m.From < m.To ? m.From + 1 : m.From - 1;
    pos.Board[rookTo] = pos.Board[rookFrom];
    pos.Board[rookFrom] = 0;
  }
  if (std::abs(piece) == ptKing) {
    pos.KingSquare[side] = m.To;
    // In Chess960 any king move drops both rights. In orthodox chess the square switch below does
    // this for e1 and e8.
    if (pos.Chess960)
      pos.Castling &= ~(3 << (2 * Index(side)));
  }

  if (pos.Castling != 0) {
    if (pos.Chess960) {
      // A right is lost when a move starts or ends on its rook's starting square, which covers
      // both the rook moving and the rook being captured.
      for (int right = 0; right < 4; ++right) {
        const TSquare rook = MakeSquare(pos.RookFile[right] & 7, HomeRank(SideOfIndex(right / 2)));
        if (rook == m.From || rook == m.To)
          pos.Castling &= ~(1 << right);
      }
    } else {
      // In 0x88 numbering a1 is 0, e1 4, h1 7, a8 112, e8 116 and h8 119. Touching a corner drops
      // that wing's right, and touching the king's home square drops both.
      for (TSquare s : {TSquare(m.From), TSquare(m.To)}) {
        switch (s) {
        case 0:
          pos.Castling &= ~crWhiteQueenside;
          break;
        case 4:
          pos.Castling &= ~(crWhiteKingside | crWhiteQueenside);
          break;
        case 7:
          pos.Castling &= ~crWhiteKingside;
          break;
        case 112:
          pos.Castling &= ~crBlackQueenside;
          break;
        case 116:
          pos.Castling &= ~(crBlackKingside | crBlackQueenside);
          break;
        case 119:
          pos.Castling &= ~crBlackKingside;
          break;
        }
      }
    }
  }

  pos.EpSquare = NoSquare;
  // The en passant square is the one the double push skipped. It is recorded only when an enemy
  // pawn stands beside the arrival square, so a push that no pawn could take leaves none.
  if (m.Flags & mfDoublePush) {
    const int enemyPawn = side == TSide::White ? -ptPawn : ptPawn;
    for (int sideStep : {-1, 1}) {
      const TSquare beside = m.To + sideStep;
      if (OnBoard(beside) && pos.Board[beside] == enemyPawn)
        pos.EpSquare = m.From + forward;
    }
  }
  // FullmoveNumber rises only after Black's move.
  if (side == TSide::Black)
    Increment(pos.FullmoveNumber);
  pos.SideToMove = Opponent(side);
}

uint64_t Perft(const TPosition &pos, int depth) {
  if (depth <= 0)
    return 1;
  TMoveList list;
  GenerateMoves(pos, list);
  // At depth 1 the leaf count is the legal move count, so the last level is never made.
  if (depth == 1)
    return uint64_t(list.Count);
  uint64_t nodes = 0;
  for (const TMove &m : list) {
    TPosition after = pos;
    MakeMove(after, m);
    nodes += Perft(after, depth - 1);
  }
  return nodes;
}
