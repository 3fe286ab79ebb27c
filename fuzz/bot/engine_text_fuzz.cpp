// An engine's info line as the bot turns it into texts: the variation in SAN
// from a few positions, the score in both views, and handles in any text.

#include "bot/botrules.h"
#include "chess/fen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const char *const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PpPBBPPP/R3K2R b KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TUciInfo info;
  (void)ParseInfoLine(text, info); // any bytes: a refusal is an answer too
  for (const char *fen : fens) {
    TPosition pos;
    if (!ParseFen(fen, pos))
      std::abort();
    const std::string pv = EnginePvText(pos, info.PV.empty() ? text : info.PV, 150);
    // Each SAN move is at most 7 characters, the limit is passed by one move.
    if (pv.size() > 150 + 8)
      std::abort();
    const std::string score = EngineScoreText(info, pos, true);
    if (info.HasScore != !score.empty())
      std::abort();
  }
  const size_t half = size / 2;
  ContainsWord(text.substr(0, half), text.substr(half));
  return 0;
}
