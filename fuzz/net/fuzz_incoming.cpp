// Server bytes in arbitrary chunks through the connection's incoming path,
// then every queued text through the classifier.
#include "ics/classify.h"
#include "ics/events.h"
#include "ics/style12.h"
#include "net/connection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  // The first byte chooses how the rest is cut into reads.
  const unsigned pattern = data[0];
  std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  TIcsNet net;
  TNetItem item;
  TIcsEvent event;
  size_t at = 0;
  unsigned step = 0;
  while (at < bytes.size()) {
    const size_t chunk =
        1 + ((pattern >> (step++ % 8)) & 1 ? (pattern * 7 + step) % 97 : pattern % 13);
    net.ProcessIncoming(bytes.substr(at, chunk));
    at += chunk;
    while (net.PopItem(item)) {
      ClassifyLine(item.Text, event);
      if (event.Kind == ieStyle12)
        (void)Style12ToFen(event.Style12);
    }
  }
  return 0;
}
