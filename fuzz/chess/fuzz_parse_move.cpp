// Arbitrary move text on fixed and fuzzed positions: a move that is read must
// be legal, and a failed read leaves the all-zero move.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text;
  const TPosition pos =
      PickPosition(std::string_view(reinterpret_cast<const char *>(data), size), text);
  TGuardedList legal;
  GenerateMoves(pos, legal.List);
  legal.Check();
  TMove m{1, 1, 1, 1};
  if (ParseMove(pos, text, m)) {
    FUZZ_CHECK(IsListed(legal.List, m));
    TPosition after = pos;
    MakeMove(after, m);
    FUZZ_CHECK(!MoveToSan(pos, m).empty());
  } else {
    FUZZ_CHECK(m.IsNone());
  }
  return 0;
}
