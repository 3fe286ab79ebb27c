#pragma once
// Shared pieces of the chess fuzzers: a move list with a guard word behind it,
// and the positions that move texts are tried on.

#include "chess/fen.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "chess/position.h"

#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition))                                                                              \
      std::abort();                                                                                \
  } while (0)

// ASan does not see a write past an array inside a struct, so the list keeps
// a guard word right behind it.
struct TGuardedList {
  TMoveList List;
  uint64_t Guard = 0x5a5a5a5a5a5a5a5aull;

  void Check() const {
    FUZZ_CHECK(Guard == 0x5a5a5a5a5a5a5a5aull);
    FUZZ_CHECK(List.Count >= 0 && List.Count <= TMoveList::Capacity);
  }
};

inline bool IsListed(const TMoveList &list, TMove m) {
  for (const TMove &candidate : list)
    if (candidate == m)
      return true;
  return false;
}

// The position a move text is tried on: the first line of the input when it
// is a FEN the reader accepts, otherwise one of a few fixed positions chosen by
// the first byte. The rest of the input is the move text.
inline TPosition PickPosition(std::string_view input, std::string_view &text) {
  static const char *const fixed[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "3r3k/4P3/8/3pP3/8/8/8/4K3 w - d6 0 1",
      "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
      "2k5/8/8/8/4Q2Q/8/K7/7Q w - - 0 1",
      "kpQ1QQ2/ppQ3QQ/QQ5Q/3Q3Q/Q6Q/Q6Q/Q6Q/QQQQQQQK w - - 0 1",
  };
  TPosition pos;
  const size_t newline = input.find('\n');
  if (newline != std::string_view::npos && ParseFen(input.substr(0, newline), pos)) {
    text = input.substr(newline + 1);
    return pos;
  }
  const size_t index = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % std::size(fixed);
  text = input.empty() ? input : input.substr(1);
  (void)ParseFen(fixed[index], pos); // the table holds valid FENs only
  return pos;
}
