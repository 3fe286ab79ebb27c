// Stored password texts from a settings file: never a crash, and a text
// without either exact prefix comes back unchanged.

#include "services/secret.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool placed = [] {
    SetSecretPlace({"/nonexistent/ostrel-fuzz/password.key", "/nonexistent/machine-id"});
    return true;
  }();
  (void)placed;
  const std::string stored(reinterpret_cast<const char *>(data), size);
  const std::string plain = UnprotectPassword(stored);
  const bool protectedForm = stored.rfind("dpapi:", 0) == 0 || stored.rfind("keyring:", 0) == 0;
  if (!protectedForm && plain != stored)
    std::abort();
  return 0;
}
