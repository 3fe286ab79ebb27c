/*
 * Renders a game record as this server family's board lines and "moves" listings. BoardLineOf
 * walks the board from the eighth rank down into the line's Ranks and copies position, player and
 * clock fields; given a last move, it adds that move's SAN, verbose form and time. MoveListLines
 * writes the header and an optional set-up board line (built by BoardLineOf), then pairs plies
 * into numbered rows. TimeText and Padded shape the cells for both, and players.SecondsClocks
 * selects the original server's whole-second wording throughout.
 */
#include "demo/boardline.h"

#include "chess/fen.h"
#include "chess/notation.h"

#include <cstdio>
#include <cstdlib>

namespace sparring {
namespace {

// Minutes and seconds are always shown; milliseconds only when seconds is false. Example: 83456 ms
// gives "(1:23)" with seconds set, else "(1:23.456)".
std::string TimeText(int64_t ms, bool seconds) {
  char text[32];
  if (seconds) {
    std::snprintf(text, sizeof text, "(%lld:%02lld)", (long long)(ms / 60000),
                  (long long)(ms / 1000 % 60));
    return text;
  }
  std::snprintf(text, sizeof text, "(%lld:%02lld.%03lld)", (long long)(ms / 60000),
                (long long)(ms / 1000 % 60), (long long)(ms % 1000));
  return text;
}

// Castles take the server form. Drops carry the piece in From and write "@@" as the origin. Other
// moves read the piece from the position after the move, so a promoting pawn shows as its new
// piece.
std::string VerboseText(const TPosition &after, TMove move) {
  if (move.Flags & mfCastle)
    return MoveToServer(move);
  if (move.Flags & mfDrop)
    return std::string(1, PieceLetters[move.From]) + "/@@-" + SquareName(move.To);
  const std::string uci = MoveToUci(move);
  const char piece = PieceLetters[size_t(std::abs(int(after.Board[move.To])))];
  return std::string(1, piece) + "/" + uci.substr(0, 2) + "-" + uci.substr(2, 2);
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width)
    text.resize(width, ' ');
  return text;
}

} // namespace

fakefics::TBoardLine BoardLineOf(const TGame &game, const TMove *lastMove,
                                 const TBoardPlayers &players, int64_t whiteMs, int64_t blackMs,
                                 int64_t takenMs) {
  fakefics::TBoardLine line;
  const TPosition &pos = game.Pos;
  // Rank 7 comes first, so Ranks[0] is the eighth rank. Black pieces (negative values) are turned
  // to lower case.
  for (int rank = 7; rank >= 0; --rank) {
    std::string text;
    for (int file = 0; file < 8; ++file) {
      const int piece = pos.Board[MakeSquare(file, rank)];
      char c = piece == 0 ? '-' : PieceLetters[size_t(std::abs(piece))];
      if (piece < 0)
        c = char(c - 'A' + 'a');
      text += c;
    }
    line.Ranks[7 - rank] = text;
  }
  line.ToMove = pos.SideToMove == TSide::White ? 'W' : 'B';
  // The file of a pawn that just advanced two squares, else -1.
  line.DoublePawn = lastMove && (lastMove->Flags & mfDoublePush) ? FileOf(lastMove->To) : -1;
  line.Castling = pos.Castling;
  line.Irreversible = pos.HalfmoveClock;
  line.GameNo = players.GameNo;
  line.White = players.White;
  line.Black = players.Black;
  // 1 when the viewer is to move, -1 otherwise.
  line.Relation = pos.SideToMove == players.ViewerSide ? 1 : -1;
  line.InitialMinutes = players.Minutes;
  line.IncrementSeconds = players.Increment;
  // Original-server clocks are whole seconds: 65432 ms becomes 65.
  line.WhiteMs = players.SecondsClocks ? whiteMs / 1000 : whiteMs;
  line.BlackMs = players.SecondsClocks ? blackMs / 1000 : blackMs;
  line.OldServer = players.SecondsClocks;
  line.MoveNo = pos.FullmoveNumber;
  line.Flip = players.ViewerSide == TSide::Black;
  // The SAN of the last ply is at PlyCount - 1. Without a last move, the move fields keep their
  // "none" defaults and the clock is not ticking.
  if (lastMove && game.PlyCount > 0) {
    line.PrettyMove = game.Sans[size_t(game.PlyCount - 1)];
    line.VerboseMove = VerboseText(pos, *lastMove);
    line.TimeTaken = TimeText(takenMs, players.SecondsClocks);
    line.ClockTicking = true;
  }
  return line;
}

std::vector<std::string> MoveListLines(const TGame &game, const TBoardPlayers &players,
                                       const std::vector<int64_t> &takenMs) {
  const bool original = players.SecondsClocks;
  std::vector<std::string> lines;
  // Only FICS proper opens with the "Movelist for game" heading.
  if (!original)
    lines.insert(lines.end(), {"", "Movelist for game " + std::to_string(players.GameNo) + ":"});
  lines.insert(
      lines.end(),
      {"", players.White + " (1500) vs. " + players.Black + " (UNR) --- Thu Dec 17, 07:58 UTC 2026",
       "Unrated blitz match, initial time: " + std::to_string(players.Minutes) +
           " minutes, increment: " + std::to_string(players.Increment) + " seconds.",
       ""});
  // Only a set-up start gets a board line. It comes from a fresh game at that FEN, with zero
  // clocks and no last move.
  if (game.StartFen != StandardFen) {
    TGame start;
    NewGame(start, game.StartFen);
    lines.push_back(BoardLineOf(start, nullptr, players, 0, 0, 0).ToLine());
    lines.push_back("");
  }
  if (original) {
    lines.push_back("Move  " + Padded(players.White, 19) + Padded(players.Black, 19));
    lines.push_back("----  ----------------   ----------------");
  } else {
    lines.push_back("Move  " + Padded(players.White, 23) + " " + players.Black);
    lines.push_back("----  ---------------------   ---------------------");
  }
  // The start side's index is added to each ply before halving, so the move numbers depend on who
  // moved first.
  const int firstSide = Index(game.StartPos.SideToMove);
  std::string row;
  for (int ply = 0; ply < game.PlyCount; ++ply) {
    const int64_t taken = size_t(ply) < takenMs.size() ? takenMs[size_t(ply)] : 0;
    const std::string cell = Padded(game.Sans[size_t(ply)], 7) + " " + TimeText(taken, original);
    // A row opens at its first ply. If that ply is Black's, a "..." cell fills the White column. A
    // White cell waits in the row, and a Black cell completes the row and emits it.
    if (row.empty()) {
      char number[16];
      std::snprintf(number, sizeof number, "%3d.  ", (ply + firstSide) / 2 + 1);
      row = number;
      if (SideOfPly(game, ply) == TSide::Black)
        row += Padded("...", 16) + "   ";
    }
    if (SideOfPly(game, ply) == TSide::White) {
      row += Padded(cell, 16) + "   ";
    } else {
      lines.push_back(row + cell);
      row.clear();
    }
  }
  // A last White ply with no Black reply is still emitted.
  if (!row.empty())
    lines.push_back(row);
  lines.insert(lines.end(), {"      {Still in progress} *", ""});
  return lines;
}

} // namespace sparring
