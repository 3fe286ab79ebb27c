/*
 * Arbitrary bytes as one engine info line; the parsed fields must keep their invariants whether or
 * not the line was accepted.
 */
#include "engine/uciengine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view line(reinterpret_cast<const char *>(data), size);
  TUciInfo info;
  const bool accepted = ParseInfoLine(line, info);
  if (info.Bound < -1 || info.Bound > 1 || (!info.HasScore && info.ScoreIsMate))
    std::abort();
  if (!accepted && (info.Depth != -1 || !info.PV.empty()))
    std::abort();
  if (info.PV.size() > size)
    std::abort();
  return 0;
}
