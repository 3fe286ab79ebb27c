/*
 * Reads FEN text into a position and writes positions back out. ParseFen resets the position, then
 * reads the placement (in crazyhouse also the hand and the "~" marks), the side to move, the
 * castling rights, a checked en passant square and the two counters. It rejects a position that
 * lacks a royal king or leaves the side that just moved in check. PositionKey writes the first
 * four fields in one fixed form, with rook-file letters for Chess960 castling, so that equal keys
 * mean equal positions; PositionToFen adds the counters.
 */
#include "chess/fen.h"

#include "base/text.h"
#include "chess/movegen.h"
#include "chess/position.h"

#include <algorithm>
#include <cctype>

const std::string StandardFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// The pieces in hand, as in "[QNPqp]"; "-" stands for none.
bool ParseHand(std::string_view text, TPosition &pos) {
  for (char c : text) {
    if (c == '-')
      continue;
    const auto kind = PieceLetters.find(char(std::toupper(static_cast<unsigned char>(c))));
    // Index 0 of PieceLetters is no piece, and a king can never be held in hand.
    if (kind == std::string_view::npos || kind == 0 || kind == ptKing)
      return false;
    auto &count = pos.Hand[c >= 'a' && c <= 'z' ? TSide::Black : TSide::White][kind];
    // The count stops at 255, so any further letters of that piece are ignored.
    if (count < 255)
      ++count;
  }
  return true;
}

bool ParsePlacement(std::string_view placement, TPosition &pos) {
  const size_t open = placement.find('[');
  if (open != std::string_view::npos) {
    // A bracket is accepted only in crazyhouse and only when the text ends with "]"; in
    // "R3K2R[Nbp]" the hand read is "Nbp".
    if (pos.Variant != TVariant::Crazyhouse || placement.back() != ']' ||
        !ParseHand(placement.substr(open + 1, placement.size() - open - 2), pos))
      return false;
    placement = placement.substr(0, open);
  }
  int rank = 7, file = 0;
  TSquare last = NoSquare;
  for (char c : placement) {
    if (c == '~') {
      // A promoted piece: only crazyhouse tells them apart.
      if (last == NoSquare)
        return false;
      if (pos.Variant == TVariant::Crazyhouse)
        pos.Promoted |= SquareBit(last);
    } else if (c == '/') {
      // A ninth rank is rejected.
      if (--rank < 0)
        return false;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      // Capped: a run past the rank end only matters as "beyond h".
      file = std::min(file + (c - '0'), 8);
    } else {
      const auto kind = PieceLetters.find(char(std::toupper(static_cast<unsigned char>(c))));
      // A piece past file h is rejected; on a rank written "8p", the pawn would land on file 8.
      if (kind == std::string_view::npos || kind == 0 || file > 7)
        return false;
      const bool black = c >= 'a' && c <= 'z';
      const TSquare s = MakeSquare(file, rank);
      // Black pieces are stored as negative kinds.
      pos.Board[s] = int8_t(black ? -int(kind) : int(kind));
      if (kind == ptKing)
        pos.KingSquare[black ? TSide::Black : TSide::White] = s;
      last = s;
      ++file;
    }
  }
  return true;
}

void ParseCastling(std::string_view word, TPosition &pos) {
  // Slots are indexed by side times two plus one for a rook on the king's left, so even slots are
  // king-side rights.
  int found[4] = {-1, -1, -1, -1};
  for (char c : word) {
    TSide side;
    if ((c >= 'A' && c <= 'H') || c == 'K' || c == 'Q')
      side = TSide::White;
    else if ((c >= 'a' && c <= 'h') || c == 'k' || c == 'q')
      side = TSide::Black;
    else
      continue;
    const TSquare king = pos.KingSquare[side];
    const int home = HomeRank(side);
    // A right is ignored when the king is off its home rank.
    if (RankOf(king) != home)
      continue;
    const int kingFile = FileOf(king);
    const int8_t ownRook = int8_t(side == TSide::White ? ptRook : -ptRook);
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    int rookFile = -1;
    if (upper == 'K') {
      // "K" takes the outermost own rook right of the king, scanning inward from h; "Q" scans
      // inward from a on the left.
      for (int f = 7; f > kingFile && rookFile < 0; --f)
        if (pos.Board[MakeSquare(f, home)] == ownRook)
          rookFile = f;
    } else if (upper == 'Q') {
      for (int f = 0; f < kingFile && rookFile < 0; ++f)
        if (pos.Board[MakeSquare(f, home)] == ownRook)
          rookFile = f;
    } else {
      // A file letter names the rook directly and marks the position as Chess960.
      pos.Chess960 = true;
      rookFile = upper - 'A';
    }
    if (rookFile < 0 || rookFile == kingFile)
      continue;
    if (pos.Board[MakeSquare(rookFile, home)] == ownRook)
      found[2 * Index(side) + (kingFile >= rookFile ? 1 : 0)] = rookFile;
  }
  for (int right = 0; right < 4; ++right) {
    if (found[right] < 0)
      continue;
    const bool kingSide = right % 2 == 0;
    // With a king on e1 and "K" finding the rook on h1, the right stays standard; any other king
    // file or rook file marks Chess960 so the key writes file letters.
    if (FileOf(pos.KingSquare[SideOfIndex(right / 2)]) != 4 || found[right] != (kingSide ? 7 : 0))
      pos.Chess960 = true;
    pos.Castling |= 1 << right;
    pos.RookFile[right] = uint8_t(found[right]);
  }
}

// Kept only when a capture onto it is possible. Besides a capturing pawn this
// asks for the square to lie empty behind an enemy pawn on the double-step
// rank: any other square would make the capture remove the wrong piece.
TSquare CheckedEpSquare(const TPosition &pos, TSquare ep) {
  if (!OnBoard(ep))
    return NoSquare;
  const bool white = pos.SideToMove == TSide::White;
  const int sign = white ? 1 : -1;
  const int pawnFrom = white ? -16 : 16;
  // With White to move and an en passant square of e6, e6 must be empty, e5 must hold a black
  // pawn, and a white pawn on d5 or f5 keeps the square.
  if (RankOf(ep) != (white ? 5 : 2) || pos.Board[ep] != 0 ||
      pos.Board[ep + pawnFrom] != -sign * ptPawn)
    return NoSquare;
  for (int sideStep : {-1, 1}) {
    const TSquare from = ep + pawnFrom + sideStep;
    // The OnBoard test covers the edge files, where one side step leaves the board.
    if (OnBoard(from) && pos.Board[from] == sign * ptPawn)
      return ep;
  }
  return NoSquare;
}

std::string HandText(const TPosition &pos) {
  std::string text = "[";
  for (TSide side : {TSide::White, TSide::Black})
    for (int kind = ptQueen; kind >= ptPawn; --kind)
      text.append(pos.Hand[side][kind],
                  side == TSide::White
                      ? PieceLetters[kind]
                      : char(std::tolower(static_cast<unsigned char>(PieceLetters[kind]))));
  return text + ']';
}

} // namespace

bool ParseFen(std::string_view text, TPosition &pos, TVariant variant) {
  // The reset leaves nothing from an earlier position behind.
  pos = TPosition{};
  pos.Variant = variant;
  const std::string placement = NthWord(text, 1);
  if (placement.empty() || !ParsePlacement(placement, pos))
    return false;
  // In suicide the king is an ordinary piece: there may be none, or several.
  const bool royalKings = variant != TVariant::Suicide;
  // A king that was never placed leaves its square below zero, which is caught here.
  if (royalKings && (pos.KingSquare[TSide::White] < 0 || pos.KingSquare[TSide::Black] < 0))
    return false;
  // Anything but "b", a missing field included, means White to move.
  pos.SideToMove = NthWord(text, 2) == "b" ? TSide::Black : TSide::White;
  if (royalKings)
    ParseCastling(NthWord(text, 3), pos);
  pos.EpSquare = CheckedEpSquare(pos, ParseSquare(NthWord(text, 4)));
  // A missing or unreadable halfmove clock becomes 0, and a bad or missing move number becomes 1.
  if (!ParseInteger(NthWord(text, 5), pos.HalfmoveClock))
    pos.HalfmoveClock = 0;
  if (!ParseInteger(NthWord(text, 6), pos.FullmoveNumber) || pos.FullmoveNumber < 1)
    pos.FullmoveNumber = 1;
  // The side that just moved must not have left its own king attacked.
  return !royalKings || !IsAttacked(pos, pos.KingSquare[Opponent(pos.SideToMove)], pos.SideToMove);
}

std::string PositionKey(const TPosition &pos) {
  std::string key;
  key.reserve(80);
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.Board[MakeSquare(file, rank)];
      if (piece == 0) {
        ++empty;
        continue;
      }
      if (empty > 0)
        key += char('0' + empty);
      empty = 0;
      const int kind = piece < 0 ? -piece : piece;
      // Any kind beyond the king is written as "?".
      const char letter = kind <= ptKing ? PieceLetters[kind] : '?';
      key += piece < 0 ? char(std::tolower(static_cast<unsigned char>(letter))) : letter;
      if (pos.Promoted & SquareBit(MakeSquare(file, rank)))
        key += '~';
    }
    if (empty > 0)
      key += char('0' + empty);
    if (rank > 0)
      key += '/';
  }
  if (pos.Variant == TVariant::Crazyhouse)
    key += HandText(pos);
  key += pos.SideToMove == TSide::Black ? " b " : " w ";
  if (pos.Castling == 0) {
    key += '-';
  } else {
    for (int right = 0; right < 4; ++right) {
      if (!(pos.Castling & (1 << right)))
        continue;
      // Chess960 rights name the rook's file, so a white rook on h gives "H"; otherwise the slot
      // order yields "KQkq".
      if (pos.Chess960)
        key += char((right < 2 ? 'A' : 'a') + (pos.RookFile[right] & 7));
      else
        key += "KQkq"[right];
    }
  }
  key += ' ';
  key += pos.EpSquare == NoSquare ? std::string("-") : SquareName(pos.EpSquare);
  return key;
}

std::string PositionToFen(const TPosition &pos) {
  return PositionKey(pos) + ' ' + std::to_string(pos.HalfmoveClock) + ' ' +
         std::to_string(pos.FullmoveNumber);
}
