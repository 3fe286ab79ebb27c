/*
 * Keeps a game's record and judges it. NewGame starts from the given FEN or falls back to the
 * standard position. PlayMove appends each move with its SAN and the key of the position it
 * reaches, so Keys[i] holds the key after i plies. GameResultOf checks mate, stalemate or a
 * goal-variant outcome in the current position, then the fifty-move rule, threefold repetition
 * over Keys, and insufficient material. The remaining functions turn results into PGN codes and
 * text, and the record into UCI moves, sides and move numbers.
 */
#include "chess/game.h"

#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "chess/variantrules.h"

#include <algorithm>
#include <cstdlib>

void NewGame(TGame &game, std::string_view fen, TVariant variant, bool chess960) {
  game.PlyCount = 0;
  // An empty or unreadable FEN falls back to the standard position.
  if (!fen.empty() && ParseFen(fen, game.StartPos, variant)) {
    game.StartFen = std::string(fen);
  } else {
    (void)ParseFen(StandardFen, game.StartPos, variant); // the standard position always reads
    game.StartFen = StandardFen;
  }
  // The flag is OR'ed in, so a FEN whose castling already marks Chess960 keeps that mark.
  game.StartPos.Chess960 |= chess960;
  game.Pos = game.StartPos;
  game.Moves.clear();
  game.Sans.clear();
  game.Keys.clear();
  game.Keys[0] = PositionKey(game.StartPos);
}

void PlayMove(TGame &game, TMove m) {
  // Once the record is full, further moves are ignored without notice.
  if (game.PlyCount < 0 || game.PlyCount >= MaxPlies)
    return;
  const int ply = game.PlyCount;
  // SAN must be computed before MakeMove, because it needs the position the move is played from.
  game.Sans[ply] = MoveToSan(game.Pos, m);
  game.Moves[ply] = m;
  MakeMove(game.Pos, m);
  game.PlyCount = ply + 1;
  game.Keys[ply + 1] = PositionKey(game.Pos);
}

namespace {

TGameResult WinFor(TSide side) {
  return side == TSide::White ? grWhiteWins : grBlackWins;
}

// Suicide: whoever cannot move ends the game, and the side with fewer pieces
// wins it (having none is the plain case). Losers: a side left with only its
// king, or unable to move (mated or stalemated), wins.
TGameResult GoalResultOf(const TPosition &pos) {
  const TSide side = pos.SideToMove;
  if (pos.Variant == TVariant::Losers) {
    // The side to move is checked first, so when both sides are bare, the side to move wins.
    for (TSide bare : {side, Opponent(side)})
      if (SideIsBare(pos, bare))
        return WinFor(bare);
    // In losers, a side to move that has no legal moves wins the game.
    return HasLegalMoves(pos) ? grNone : WinFor(side);
  }
  if (HasLegalMoves(pos))
    return grNone;
  const int own = PieceCount(pos, side);
  const int theirs = PieceCount(pos, Opponent(side));
  // Equal piece counts in suicide make the game a draw.
  if (own == theirs)
    return grStalemate;
  return WinFor(own < theirs ? side : Opponent(side));
}

} // namespace

TGameResult GameResultOf(const TGame &game) {
  const TPosition &pos = game.Pos;
  const bool goalVariant = pos.Variant == TVariant::Suicide || pos.Variant == TVariant::Losers;
  if (goalVariant) {
    const TGameResult decided = GoalResultOf(pos);
    // An undecided goal variant falls through to the draw rules below.
    if (decided != grNone)
      return decided;
  } else if (!HasLegalMoves(pos)) {
    if (!InCheck(pos))
      return grStalemate;
    // The side to move is the one that is mated.
    return pos.SideToMove == TSide::Black ? grWhiteMates : grBlackMates;
  }
  if (pos.HalfmoveClock >= 100)
    return grFiftyMoves;
  const int plies = std::clamp(game.PlyCount, 0, MaxPlies);
  // Only positions since the last capture or pawn move can repeat, and the halfmove clock gives
  // that bound.
  const int64_t oldest = int64_t(plies) - pos.HalfmoveClock;
  int seen = 1;
  // Stepping by two compares only positions with the same side to move: with 8 plies and a clock
  // of 8, keys 6, 4, 2 and 0 are compared; two matches make seen 3.
  for (int i = plies - 2; i >= 0 && i >= oldest; i -= 2)
    if (game.Keys[i] == game.Keys[plies])
      ++seen;
  if (seen > 2)
    return grRepetition;
  // Dropped pieces can always mate, and the goal variants need no mate at all.
  if (pos.Variant == TVariant::Standard && InsufficientMaterial(pos))
    return grInsufficient;
  return grNone;
}

int MaterialBalance(const TPosition &pos) {
  // Kings and empty squares count 0 in the balance.
  static constexpr int value[7] = {0, 1, 3, 3, 5, 9, 0};
  int balance = 0;
  for (int square = 0; square < 128; ++square)
    if (OnBoard(square) && pos.Board[square] != 0)
      balance += pos.Board[square] > 0 ? value[pos.Board[square]] : -value[-pos.Board[square]];
  return balance;
}

bool InsufficientMaterial(const TPosition &pos) {
  int knights = 0, bishops = 0;
  bool lightBishop = false, darkBishop = false;
  for (TSquare s = 0; s < 128; ++s) {
    if (!OnBoard(s))
      continue;
    switch (std::abs(pos.Board[s])) {
    case ptPawn:
    case ptRook:
    case ptQueen:
      return false;
    case ptKnight:
      ++knights;
      break;
    case ptBishop:
      ++bishops;
      ((FileOf(s) + RankOf(s)) % 2 == 1 ? lightBishop : darkBishop) = true;
      break;
    }
  }
  // Bare kings, or a single minor piece, cannot mate.
  if (knights + bishops < 2)
    return true;
  // Only bishops, all on one colour, count as insufficient; two knights count as enough here.
  return knights == 0 && !(lightBishop && darkBishop);
}

std::string ResultCodeOf(TGameResult result) {
  switch (result) {
  case grWhiteMates:
  case grWhiteWins:
    return "1-0";
  case grBlackMates:
  case grBlackWins:
    return "0-1";
  case grStalemate:
  case grFiftyMoves:
  case grRepetition:
  case grInsufficient:
    return "1/2-1/2";
  default:
    return "*";
  }
}

std::string ResultTextOf(TGameResult result) {
  switch (result) {
  case grWhiteMates:
    return "White mates";
  case grBlackMates:
    return "Black mates";
  case grWhiteWins:
    return "White wins";
  case grBlackWins:
    return "Black wins";
  case grStalemate:
    return "Draw by stalemate";
  case grFiftyMoves:
    return "Draw by the fifty-move rule";
  case grRepetition:
    return "Draw by threefold repetition";
  case grInsufficient:
    return "Draw by insufficient material";
  default:
    return {};
  }
}

std::string UciMoves(const TGame &game) {
  std::string text;
  const int plies = std::clamp(game.PlyCount, 0, MaxPlies);
  for (int i = 0; i < plies; ++i) {
    if (i > 0)
      text += ' ';
    text += MoveToUci(game.Moves[i]);
  }
  return text;
}

TSide SideOfPly(const TGame &game, int ply) {
  // Ply 0 belongs to the side to move at the start, so a record that starts with Black to move has
  // Black on every even ply.
  return SideOfIndex((Index(game.StartPos.SideToMove) + ply) % 2);
}

int MoveNumberOfPly(const TGame &game, int ply) {
  // A record starting at move 1 with Black to move gives move 1 for ply 0 and move 2 for ply 1.
  return game.StartPos.FullmoveNumber + (Index(game.StartPos.SideToMove) + ply) / 2;
}
