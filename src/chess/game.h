#pragma once
// The game record from its start position, and its results.

#include "chess/plylist.h"
#include "chess/position.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr int MaxPlies = 1024;

// A game from its start position: each move with its SAN and the position key
// after it. Keys[0] is the start position's key.
struct TGame {
  std::string StartFen;
  TPosition StartPos;
  TPosition Pos;
  int32_t PlyCount = 0;
  TPlyList<TMove> Moves;
  TPlyList<std::string> Sans;
  TPlyList<std::string> Keys;
};

enum TGameResult {
  grNone,
  grWhiteMates,
  grBlackMates,
  grStalemate,
  grFiftyMoves,
  grRepetition,
  grInsufficient,
  // Wins that the variant's own goal decides (suicide, losers).
  grWhiteWins,
  grBlackWins,
};

// Restarts the record; a rejected or empty FEN gives the variant's standard
// start position. chess960 makes castling king-takes-rook even when the king
// and rooks stand where they do in orthodox chess.
void NewGame(TGame &game, std::string_view fen, TVariant variant = TVariant::Standard,
             bool chess960 = false);
// Appends a move legal in game.Pos; moves beyond MaxPlies are dropped.
void PlayMove(TGame &game, TMove m);
TGameResult GameResultOf(const TGame &game);
bool InsufficientMaterial(const TPosition &pos);
// White's material less Black's, in pawns (knight and bishop 3, rook 5, queen 9).
int MaterialBalance(const TPosition &pos);
std::string ResultCodeOf(TGameResult result);
std::string ResultTextOf(TGameResult result);
// Who made ply index `ply` of the record, and the number of its move.
TSide SideOfPly(const TGame &game, int ply);
int MoveNumberOfPly(const TGame &game, int ply);
// The moves in coordinate form joined by blanks.
std::string UciMoves(const TGame &game);
