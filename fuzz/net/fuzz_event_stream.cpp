// Bytes from a web bridge in arbitrary chunks through the event-stream
// parser, and each event on through the connection's incoming path the way
// the bridge transport hands it on. The first bytes also serve as a URL.
#include "net/connection.h"
#include "net/eventstream.h"
#include "net/webbridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TForward : public TEventStreamSink {
public:
  explicit TForward(TIcsNet &net) : Net(net) {}
  void OnEvent(std::string_view name, std::string_view data) override {
    if (data.size() > MaxEventBytes)
      std::abort();
    if (name == "id") {
      (void)PostTarget("/bridge", data, 0);
      return;
    }
    (void)IsMyTurnLine(data);
    if (name == "p") {
      Net.ProcessIncoming(data);
    } else {
      std::string line(data);
      line += '\n';
      Net.ProcessIncoming(line);
    }
  }

private:
  TIcsNet &Net;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  // The first byte chooses how the rest is cut into reads.
  const unsigned pattern = data[0];
  std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  (void)ParseBridgeUrl(bytes.substr(0, 80));
  TIcsNet net;
  TForward forward(net);
  TEventStreamParser parser;
  TNetItem item;
  size_t at = 0;
  unsigned step = 0;
  while (at < bytes.size()) {
    const size_t chunk =
        1 + ((pattern >> (step++ % 8)) & 1 ? (pattern * 7 + step) % 97 : pattern % 13);
    parser.Feed(bytes.substr(at, chunk), forward);
    at += chunk;
    while (net.PopItem(item)) {
    }
  }
  return 0;
}
