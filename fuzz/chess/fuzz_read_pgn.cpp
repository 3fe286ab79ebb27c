// Arbitrary text as PGN: the reader either fails with a reason or gives games
// whose moves replay legally from their start, with one comment slot per ply.
#include "chess/pgnread.h"
#include "fuzz_support.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  std::vector<TPgnGame> games;
  std::string error;
  const bool read = ReadPgn(text, games, error);
  FUZZ_CHECK(read == error.empty());
  for (const TPgnGame &game : games) {
    FUZZ_CHECK(game.Game.PlyCount >= 0 && game.Game.PlyCount <= MaxPlies);
    FUZZ_CHECK(game.Comments.size() == size_t(game.Game.PlyCount));
    TPosition pos = game.Game.StartPos;
    for (int ply = 0; ply < game.Game.PlyCount; ++ply) {
      TGuardedList legal;
      GenerateMoves(pos, legal.List);
      legal.Check();
      FUZZ_CHECK(IsListed(legal.List, game.Game.Moves[ply]));
      MakeMove(pos, game.Game.Moves[ply]);
    }
    FUZZ_CHECK(PositionKey(pos) == PositionKey(game.Game.Pos));
    for (const std::string &comment : game.Comments)
      (void)ClockOfComment(comment);
  }
  return 0;
}
