/*
 * Helpers shared by the chess tests. PositionOf parses a FEN and records a failed parse as a test
 * failure while still returning the position. LegalMove and UciList convert between moves and
 * coordinate text. PerftRows holds positions with expected perft node counts at a shallow and a
 * deep depth.
 */
#pragma once
// Shared helpers and the perft table of the chess tests.

#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/position.h"
#include "legalmove.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// A failed parse is reported but does not stop the caller, which receives whatever ParseFen left
// in `pos`.
inline TPosition PositionOf(const std::string &fen) {
  TPosition pos;
  EXPECT_TRUE(ParseFen(fen, pos)) << fen;
  return pos;
}

// The legal move written in coordinate form, or the all-zero move.
inline TMove LegalMove(const TPosition &pos, const std::string &uci) {
  // Delegates the lookup to LegalMoveWritten, with MoveToUci as the form the text is compared in.
  return LegalMoveWritten(pos, uci, MoveToUci);
}

inline std::vector<std::string> UciList(const TMoveList &list) {
  std::vector<std::string> moves;
  for (const TMove &m : list)
    moves.push_back(MoveToUci(m));
  return moves;
}

// Each row pairs a FEN with two depths and the node count expected at each of them.
struct TPerftRow {
  const char *Fen;
  int ShallowDepth;
  uint64_t ShallowNodes;
  int DeepDepth;
  uint64_t DeepNodes;
};

// Standard, tricky and Chess960 positions with node counts checked against
// Stockfish.
inline const std::vector<TPerftRow> &PerftRows() {
  // The local static is built on the first call and then returned by reference, so callers share
  // one table.
  static const std::vector<TPerftRow> rows = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281, 6, 119060324},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862, 5,
       193690690},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624, 6, 11030083},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333, 5, 15833292},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487, 5, 89941194},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594, 5,
       164075551},
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672, 5, 8146062},
      {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366, 5, 16253601},
      {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318, 5, 6417013},
      {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958, 5, 9183776},
  };
  return rows;
}
