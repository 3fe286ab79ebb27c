// A short demonstration of the chess core: a perft of the start position and
// the PGN of a miniature played from SAN.
#include "program/chessdemo.h"

#include "base/clock.h"
#include "base/text.h"
#include "chess/fen.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/pgn.h"
#include "chess/position.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

// Perft counts the leaf positions five plies deep from the standard position. The SAN miniature is
// then replayed into a fresh game, and that game's PGN is printed. A failed FEN or a move that
// cannot be parsed ends the demo with 1.
int RunChessDemo() {
  std::puts("Ostrel ICS: the chess core\n");

  TPosition start;
  if (!ParseFen(StandardFen, start))
    return 1;
  const int depth = 5;
  const int64_t began = TickMs();
  const uint64_t nodes = Perft(start, depth);
  // The elapsed time is at least 1 ms, so the rate below never divides by zero: N nodes in under 1
  // ms print as N*1000 nodes/s.
  const int64_t elapsed = std::max<int64_t>(TickMs() - began, 1);
  std::printf("Perft of the start position, depth %d: %llu nodes in %lld ms (%s nodes/s)\n\n",
              depth, static_cast<unsigned long long>(nodes), static_cast<long long>(elapsed),
              FormatCount(int64_t(nodes) * 1000 / elapsed).c_str());

  TGame game;
  NewGame(game, StandardFen);
  std::istringstream moves("e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7#");
  std::string san;
  // Each word is parsed against the position reached so far, so the order of the moves matters.
  while (moves >> san) {
    TMove move;
    if (!ParseMove(game.Pos, san, move)) {
      std::printf("Cannot play %s\n", san.c_str());
      return 1;
    }
    PlayMove(game, move);
  }
  const TGameResult result = GameResultOf(game);
  std::printf("%s (%s)\n\n", ResultTextOf(result).c_str(), ResultCodeOf(result).c_str());
  std::fputs(
      WritePgn(game, "Student", "Teacher", "Demonstration", ResultCodeOf(result), {}).c_str(),
      stdout);
  return 0;
}
