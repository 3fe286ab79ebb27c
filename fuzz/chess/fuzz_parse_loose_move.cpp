// Arbitrary text through the tolerant reader alone: whatever it returns must
// be one of the legal moves it was given.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view text;
  const TPosition pos =
      PickPosition(std::string_view(reinterpret_cast<const char *>(data), size), text);
  TGuardedList legal;
  GenerateMoves(pos, legal.List);
  legal.Check();
  TMove m{1, 1, 1, 1};
  if (ParseLooseMove(pos, legal.List, text, m))
    FUZZ_CHECK(IsListed(legal.List, m));
  else
    FUZZ_CHECK(m.IsNone());
  TMove direct;
  if (ParseLooseMove(pos, legal.List, SanKey(text), direct))
    FUZZ_CHECK(IsListed(legal.List, direct));
  return 0;
}
