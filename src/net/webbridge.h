#pragma once
// The web bridge: an HTTP(S) server that holds the chess server connection
// for us. The server's output comes down as an event stream on
// BasePath + "/api/term"; each command line goes up as a POST naming the
// connection id that the stream announced and the milliseconds since the
// user's turn began. Certificates and host names are always verified; a
// private certificate authority can be named in OSTREL_CA_BUNDLE.

#include "net/eventstream.h"
#include "net/nettransport.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

class TIcsNet;

// The parts of a web-bridge URL.
struct TBridgeUrl {
  bool Secure = false;  // "https://"
  std::string Host;     // as written, without port
  uint16_t Port = 0;    // from the URL, else 443 or 80; 0 when not a number
  std::string BasePath; // from the first "/" on, without trailing "/"
};

TBridgeUrl ParseBridgeUrl(std::string_view url);
// A style-12 board line that says it is the user's move.
bool IsMyTurnLine(std::string_view data);
// The request target of one post. The id is escaped so that whatever the
// bridge sends cannot add parameters or change the path.
std::string PostTarget(std::string_view basePath, std::string_view id, int64_t elapsedMs);

// The environment variable naming a CA bundle file to trust instead of the
// system's.
inline constexpr const char *CaBundleVariable = "OSTREL_CA_BUNDLE";

// The stream and the posts are transfers of one curl multi handle that the
// loop drives through the sockets and the timer curl names. Lines are posted
// one at a time, strictly in order, over one kept connection.
class TWebBridgeTransport : public TNetTransport, private TEventStreamSink {
public:
  TWebBridgeTransport(TIcsNet &net, const std::string &url);
  ~TWebBridgeTransport() override;
  TWebBridgeTransport(const TWebBridgeTransport &) = delete;
  TWebBridgeTransport &operator=(const TWebBridgeTransport &) = delete;

  const TBridgeUrl &Url() const { return Parts; }

  bool Pump() override;
  void Send(std::string_view text) override;
  void Close() override;
  // Open for lines from the start: they wait for the id.
  bool IsOpen() const override { return true; }
  void AddWakes(TWakeSet &wake) const override;

  // How long Disconnect lets queued lines be posted before it breaks off.
  static constexpr int64_t LingerMs = 500;

private:
  struct TOutgoingLine {
    std::string Text;
    int64_t ElapsedMs;
  };
  // The multi handle, its transfers and what curl asked to be watched;
  // known only to the .cpp.
  struct TCurlState;

  void OnEvent(std::string_view name, std::string_view data) override { DispatchEvent(name, data); }
  void DispatchEvent(std::string_view name, std::string_view data);
  std::string StartStream();
  void Drive();
  void Progress();
  void TakeFinished();
  void StreamDone(int result);
  bool StartNextPost();
  void PostDone(int result);
  bool Posting() const;
  void Fail(const std::string &error);
  std::string Origin() const;

  TIcsNet &Net;
  TBridgeUrl Parts;
  std::string CaBundle;
  std::unique_ptr<TCurlState> Transfers;
  std::string SessionId;
  std::deque<TOutgoingLine> Outgoing;
  int64_t TurnStart;
  bool Ended = false;
  bool Quiet = false; // breaking off: what fails now is not reported
};
