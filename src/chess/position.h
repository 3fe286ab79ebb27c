#pragma once
// Squares, pieces, positions and moves: the plain values the whole chess
// model is made of.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A square is file + 16 * rank (0x88 layout): a1 = 0, h1 = 7, a8 = 112. -1 is
// no square. Pieces are signed codes 1..6 (pawn, knight, bishop, rook, queen,
// king), positive for White.
using TSquare = int;

enum class TSide : int8_t { White, Black };

constexpr TSide Opponent(TSide side) {
  return side == TSide::White ? TSide::Black : TSide::White;
}
// Tables kept per side (clocks, names, king squares) store White first.
constexpr int Index(TSide side) {
  return static_cast<int>(side);
}
constexpr TSide SideOfIndex(int index) {
  return index == 0 ? TSide::White : TSide::Black;
}
constexpr TSide OwnerOf(int piece) {
  return piece > 0 ? TSide::White : TSide::Black;
}
constexpr std::string_view SideName(TSide side) {
  return side == TSide::White ? "White" : "Black";
}

// A value for each side, indexed by the side itself.
template <class T> struct TBySide {
  T Of[2] = {};

  constexpr T &operator[](TSide side) { return Of[Index(side)]; }
  constexpr const T &operator[](TSide side) const { return Of[Index(side)]; }
  bool operator==(const TBySide &) const = default;
};

constexpr TSquare NoSquare = -1;
constexpr int ptPawn = 1, ptKnight = 2, ptBishop = 3, ptRook = 4, ptQueen = 5, ptKing = 6;
// The letter of piece kind k is PieceLetters[k]; index 0, a blank, is no piece.
constexpr std::string_view PieceLetters = " PNBRQK";

constexpr int FileOf(TSquare s) {
  return s & 7;
}
constexpr int RankOf(TSquare s) {
  return s >> 4;
}
constexpr TSquare MakeSquare(int file, int rank) {
  return file + 16 * rank;
}
constexpr bool OnBoard(TSquare s) {
  return s >= 0 && s < 128 && (s & 0x88) == 0;
}
constexpr int HomeRank(TSide side) {
  return side == TSide::White ? 0 : 7;
}
std::string SquareName(TSquare s);
// The square named by the first two characters, or -1.
[[nodiscard]] TSquare ParseSquare(std::string_view text);

enum TCastleRight : int32_t {
  crWhiteKingside = 1,
  crWhiteQueenside = 2,
  crBlackKingside = 4,
  crBlackQueenside = 8,
};

// The rule set a position is played under. Chess960 is no variant of its own:
// it is orthodox chess with the castling of TPosition::Chess960.
enum class TVariant : uint8_t { Standard, Crazyhouse, Suicide, Losers };

// The bit of square s in TPosition::Promoted.
constexpr uint64_t SquareBit(TSquare s) {
  return uint64_t(1) << (FileOf(s) + 8 * RankOf(s));
}

// A position as a plain value: copying it is how a move is tried.
// Castling bit i belongs to side index i / 2 and is the king side when i is even;
// RookFile[i] is the file of that right's rook. EpSquare is set only when an
// en-passant capture is possible at all.
struct TPosition {
  int8_t Board[128] = {};
  TSide SideToMove = TSide::White;
  int32_t Castling = 0;
  int32_t EpSquare = NoSquare;
  int32_t HalfmoveClock = 0;
  int32_t FullmoveNumber = 1;
  TBySide<int32_t> KingSquare = {{NoSquare, NoSquare}};
  bool Chess960 = false;
  uint8_t RookFile[4] = {7, 0, 7, 0};
  TVariant Variant = TVariant::Standard;
  // Crazyhouse only: the pieces in hand by kind (pawn to queen), and the
  // squares of promoted pieces, which go back to hand as pawns when taken.
  TBySide<std::array<uint8_t, 6>> Hand = {};
  uint64_t Promoted = 0;
};

enum TMoveFlag : uint8_t {
  mfCapture = 1,
  mfEnPassant = 2, // always together with mfCapture
  mfCastle = 4,
  mfDoublePush = 8,
  mfDrop = 16,
};

// Four bytes: from and to squares, the promotion kind (0 or 2..5) and the
// TMoveFlag bits. All zero is no move. A castle goes from the king's square to
// the king's destination, or in Chess960 positions to the castling rook's
// square (the king takes its own rook). A drop (mfDrop) holds the kind of the
// dropped piece in From.
struct TMove {
  uint8_t From = 0;
  uint8_t To = 0;
  uint8_t Promotion = 0;
  uint8_t Flags = 0;

  bool operator==(const TMove &) const = default;
  bool IsNone() const { return From == 0 && To == 0 && Promotion == 0 && Flags == 0; }
};

// Moves beyond the capacity are dropped. No legal chess position has more
// than 218 moves and artificial FEN positions (many queens) stay below 300
// pseudo-legal ones; crazyhouse adds up to five drops on every empty square,
// which still leaves the list complete.
struct TMoveList {
  static constexpr int Capacity = 512;
  int32_t Count = 0;
  TMove Moves[Capacity];

  void Add(TMove m) {
    if (Count < Capacity)
      Moves[Count++] = m;
  }
  const TMove *begin() const { return Moves; }
  const TMove *end() const { return Moves + Count; }
};
