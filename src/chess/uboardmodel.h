#pragma once
// The chess model: squares, positions, moves and their generation; FEN and
// the move notations; the game record, its results and PGN; the board model
// that every board, move list and server game is built on; and the small text
// functions the whole program shares.

#include "chess/clock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Squares, pieces and sides

// A square is file + 16 * rank (0x88 layout): a1 = 0, h1 = 7, a8 = 112. -1 is
// no square. Pieces are signed codes 1..6 (pawn, knight, bishop, rook, queen,
// king), positive for White. Sides: 0 White, 1 Black.
using TSquare = int;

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
constexpr int HomeRank(int side) {
  return side == 0 ? 0 : 7;
}
std::string SquareName(TSquare s);
// The square named by the first two characters, or -1.
TSquare ParseSquare(std::string_view text);

// ---------------------------------------------------------------------------
// Positions and moves

enum TCastleRight : int32_t {
  crWhiteKingside = 1,
  crWhiteQueenside = 2,
  crBlackKingside = 4,
  crBlackQueenside = 8,
};

// A position as a plain value: copying it is how a move is tried.
// Castling bit i belongs to side i / 2 and is the king side when i is even;
// RookFile[i] is the file of that right's rook. EpSquare is set only when an
// en-passant capture is possible at all.
struct TPosition {
  int8_t Board[128] = {};
  int32_t SideToMove = 0;
  int32_t Castling = 0;
  int32_t EpSquare = NoSquare;
  int32_t HalfmoveClock = 0;
  int32_t FullmoveNumber = 1;
  int32_t KingSquare[2] = {NoSquare, NoSquare};
  bool Chess960 = false;
  uint8_t RookFile[4] = {7, 0, 7, 0};
};

enum TMoveFlag : uint8_t {
  mfCapture = 1,
  mfEnPassant = 2, // always together with mfCapture
  mfCastle = 4,
  mfDoublePush = 8,
};

// Four bytes: from and to squares, the promotion kind (0 or 2..5) and the
// TMoveFlag bits. All zero is no move. A castle goes from the king's square to
// the king's destination, or in Chess960 positions to the castling rook's
// square (the king takes its own rook).
struct TMove {
  uint8_t From = 0;
  uint8_t To = 0;
  uint8_t Promotion = 0;
  uint8_t Flags = 0;

  bool operator==(const TMove &) const = default;
  bool IsNone() const { return From == 0 && To == 0 && Promotion == 0 && Flags == 0; }
};

// Moves beyond the capacity are dropped. No legal chess position has more
// than 218 moves; only artificial FEN positions (many queens) can produce
// more pseudo-legal moves, and for those the list stays complete up to 256.
struct TMoveList {
  static constexpr int Capacity = 256;
  int32_t Count = 0;
  TMove Moves[Capacity];

  void Add(TMove m) {
    if (Count < Capacity)
      Moves[Count++] = m;
  }
  const TMove *begin() const { return Moves; }
  const TMove *end() const { return Moves + Count; }
};

// Whether `by` attacks s; pins are ignored.
bool IsAttacked(const TPosition &pos, TSquare s, int by);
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

// ---------------------------------------------------------------------------
// FEN and move notation

extern const std::string StandardFen;

// False when the text is rejected; the position is then unusable.
bool ParseFen(std::string_view text, TPosition &pos);
// The first four FEN fields (no counters): equal keys are the same position.
std::string PositionKey(const TPosition &pos);
std::string PositionToFen(const TPosition &pos);

// Coordinate form for engines and books: e2e4, e7e8q; a Chess960 castle is
// king square plus rook square.
std::string MoveToUci(TMove m);
// The form the chess server takes: e2e4, e7e8=q, o-o, o-o-o.
std::string MoveToServer(TMove m);
// SAN of a move legal in pos.
std::string MoveToSan(const TPosition &pos, TMove m);
// Reads the coordinate form, SAN or a loose form of it; m is all zero when
// nothing fits.
bool ParseMove(const TPosition &pos, std::string_view text, TMove &m);
// The tolerant reader behind ParseMove: s is already reduced by SanKey.
bool ParseLooseMove(const TPosition &pos, const TMoveList &legal, std::string_view s, TMove &m);
// The text with blanks and !#+=? removed and digit zero read as letter O.
std::string SanKey(std::string_view text);
// The n-th word (1-based); only the blank separates words.
std::string NthWord(std::string_view text, int n);

// ---------------------------------------------------------------------------
// Game record and results

constexpr int MaxPlies = 1024;

// A game from its start position: each move with its SAN and the position key
// after it. Keys[0] is the start position's key.
struct TGame {
  std::string StartFen;
  TPosition StartPos;
  TPosition Pos;
  int32_t PlyCount = 0;
  std::array<TMove, MaxPlies> Moves{};
  std::array<std::string, MaxPlies> Sans;
  std::array<std::string, MaxPlies + 1> Keys;
};

enum TGameResult {
  grNone,
  grWhiteMates,
  grBlackMates,
  grStalemate,
  grFiftyMoves,
  grRepetition,
  grInsufficient,
};

// Restarts the record; a rejected or empty FEN gives the standard position.
void NewGame(TGame &game, std::string_view fen);
// Appends a move legal in game.Pos; moves beyond MaxPlies are dropped.
void PlayMove(TGame &game, TMove m);
TGameResult GameResultOf(const TGame &game);
bool InsufficientMaterial(const TPosition &pos);
std::string ResultCodeOf(TGameResult result);
std::string ResultTextOf(TGameResult result);
// The moves in coordinate form joined by blanks.
std::string UciMoves(const TGame &game);

// The Site tag of every PGN the program writes.
void SetPgnSite(std::string site);
const std::string &PgnSite();
// PGN with CR LF line ends; comments[i] belongs to ply i and may be missing.
std::string WritePgn(const TGame &game, const std::string &white, const std::string &black,
                     const std::string &event, const std::string &result,
                     const std::vector<std::string> &comments);

// ---------------------------------------------------------------------------
// Board model

// What a board, a move list and the engine player see of one game. A concrete
// game (the server game) overrides the hooks; the base model never changes
// its own record when a move is submitted.
class TBoardModel {
public:
  TBoardModel();
  virtual ~TBoardModel() = default;
  TBoardModel(const TBoardModel &) = delete;
  TBoardModel &operator=(const TBoardModel &) = delete;

  virtual bool CanUserMove();
  virtual void SubmitMove(TMove m, bool byEngine);
  virtual std::string PlayerName(int side);
  virtual std::string Title();
  virtual bool HasClocks();
  virtual int64_t ClockMs(int side);
  virtual bool LowTime(int side);
  virtual bool IsOver();
  virtual std::string ResultText();
  virtual std::string ResultCode();
  virtual std::string MoveNote(int ply);

  void SetMessage(const std::string &text, bool alert);
  // Whether ply index `ply` was a White move.
  bool IsWhitePly(int ply) const;

  TGame Game;
  bool Flipped = false;
  std::string Message;
  bool MessageAlert = false;
  std::string Headline;
  std::function<void(const std::string &text, bool alert)> OnMessage;
};

// ---------------------------------------------------------------------------
// Small shared functions

// m:ss.t below 20 s, m:ss below an hour, h:mm:ss above; negative counts as 0.
std::string FormatClock(int64_t ms);
// 9999, 10k, 12.3M, 1.50G.
std::string FormatCount(int64_t n);
// Trims characters at or below the blank, then one pair of enclosing quotes.
std::string Unquote(std::string_view text);
// ASCII capitals made small; other bytes stay as they are, whatever the locale.
std::string LowerAscii(std::string_view text);

template <typename T> constexpr T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
