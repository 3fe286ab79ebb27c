/*
 * Builds the Polyglot key by XOR-ing one table entry for each piece on its square, each castling
 * letter, a capturable en-passant file and White to move. It records the board on the way, for the
 * book's castling check. PolyglotKey returns the key alone.
 */
#include "engine/polyglotkey.h"

#include "base/text.h"

#include <string>
#include <vector>

namespace {

constexpr std::string_view PieceLetters = "pPnNbBrRqQkK";
constexpr std::string_view CastlingLetters = "KQkq";
constexpr int CastlingBase = 768;
constexpr int EnPassantBase = 772;
constexpr int SideToMoveIndex = 780;

} // namespace

std::optional<TPolyglotPosition> PolyglotPosition(std::string_view fen) {
  std::vector<std::string_view> fields;
  SplitViews(fen, fields);
  if (fields.size() < 4)
    return std::nullopt;
  TPolyglotPosition result;
  result.Board.fill('.');

  // FEN gives rank 8 first, from file a, so placement starts at square 56 (a8). A full rank moves
  // the square 8 along, and '/' then takes 16 off, e.g. 64 becomes 48 (a7).
  int square = 56;
  for (const char c : fields[0]) {
    if (c == '/') {
      square -= 16;
    } else if (c >= '0' && c <= '9') {
      square += c - '0';
    } else {
      // The piece's index in PieceLetters selects its block of 64 entries, e.g. 'N' (index 3) on
      // g1 (square 6) uses entry 3 x 64 + 6 = 198.
      const size_t kind = PieceLetters.find(c);
      if (kind == std::string_view::npos || square < 0 || square > 63)
        return std::nullopt;
      result.Board[square] = c;
      result.Key ^= PolyglotRandom[64 * kind + square];
      ++square;
    }
  }

  for (const char c : fields[2]) {
    const size_t index = CastlingLetters.find(c);
    // Characters other than K, Q, k and q, such as '-', change nothing.
    if (index != std::string_view::npos)
      result.Key ^= PolyglotRandom[CastlingBase + index];
  }

  const bool whiteToMove = fields[1] == "w";
  const std::string_view ep = fields[3];
  if (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h') {
    const int file = ep[0] - 'a';
    // The pawn that just made the double step stands on rank 5 (White to
    // move) or rank 4; the key only counts the square when it can be taken.
    const int pawnSquare = (whiteToMove ? 32 : 24) + file;
    const char capturer = whiteToMove ? 'P' : 'p';
    // The file checks keep the neighbour on the same rank; without them, file a would look at the
    // previous rank's h-file.
    const bool left = file > 0 && result.Board[pawnSquare - 1] == capturer;
    const bool right = file < 7 && result.Board[pawnSquare + 1] == capturer;
    if (left || right)
      result.Key ^= PolyglotRandom[EnPassantBase + file];
  }

  if (whiteToMove)
    result.Key ^= PolyglotRandom[SideToMoveIndex];
  return result;
}

std::optional<uint64_t> PolyglotKey(std::string_view fen) {
  const std::optional<TPolyglotPosition> position = PolyglotPosition(fen);
  if (!position)
    return std::nullopt;
  return position->Key;
}
