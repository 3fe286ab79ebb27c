// Arbitrary text as FEN: an accepted position must write back a FEN that reads
// to the same text, and every legal move must survive SAN and coordinate text.
#include "fuzz_support.h"

namespace {

// Text may place several kings of a colour; the position then follows only
// the last one read, and a written FEN need not read back the same way.
bool OneKingEach(const TPosition &pos) {
  int kings[2] = {0, 0};
  for (TSquare s = 0; s < 128; ++s)
    if (OnBoard(s) && (pos.Board[s] == ptKing || pos.Board[s] == -ptKing))
      ++kings[pos.Board[s] < 0 ? 1 : 0];
  return kings[0] == 1 && kings[1] == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TPosition pos;
  if (!ParseFen(text, pos))
    return 0;
  const std::string fen = PositionToFen(pos);
  TPosition again;
  FUZZ_CHECK(ParseFen(fen, again));
  FUZZ_CHECK(PositionToFen(again) == fen);

  TGuardedList pseudo, legal;
  GeneratePseudoMoves(pos, pseudo.List);
  pseudo.Check();
  GenerateMoves(pos, legal.List);
  legal.Check();
  TGuardedList plain;
  GenerateMovesByCopy(pos, plain.List);
  plain.Check();
  FUZZ_CHECK(plain.List.Count == legal.List.Count);

  for (int i = 0; i < legal.List.Count; ++i) {
    const TMove m = legal.List.Moves[i];
    FUZZ_CHECK(plain.List.Moves[i] == m);
    TMove parsed;
    FUZZ_CHECK(ParseMove(pos, MoveToSan(pos, m), parsed) && parsed == m);
    FUZZ_CHECK(ParseMove(pos, MoveToUci(m), parsed) && parsed == m);
    TPosition after = pos;
    MakeMove(after, m);
    FUZZ_CHECK(!IsAttacked(after, after.KingSquare[Opponent(after.SideToMove)], after.SideToMove));
    if (!OneKingEach(after))
      continue;
    TPosition reread;
    FUZZ_CHECK(ParseFen(PositionToFen(after), reread));
    FUZZ_CHECK(PositionToFen(reread) == PositionToFen(after));
  }
  return 0;
}
