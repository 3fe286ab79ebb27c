#include "engine/uciengine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view line(reinterpret_cast<const char *>(data), size);
  TUciOption option;
  if (ParseOptionLine(line, option)) {
    // What was accepted must be usable: a name, and the value it starts with.
    if (option.Name.empty() || option.Value != option.Default || option.Kind > otString)
      std::abort();
  }
  return 0;
}
