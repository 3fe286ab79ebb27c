#pragma once
// The web bridge: an HTTP(S) server that holds the chess server connection
// for us. The server's output comes down as an event stream on
// BasePath + "/api/term"; each command line goes up as a POST naming the
// connection id that the stream announced and the milliseconds since the
// user's turn began. Certificates and host names are always verified; a
// private certificate authority can be named in OSTREL_CA_BUNDLE.

#include "net/eventstream.h"
#include "net/nettransport.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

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

// The stream is read on the connection's reader thread (Run); lines are
// posted by a sender thread of its own, strictly in order over one kept
// connection.
class TWebBridgeTransport : public TNetTransport, private TEventStreamSink {
public:
  TWebBridgeTransport(TIcsNet &net, const std::string &url);
  ~TWebBridgeTransport() override;
  TWebBridgeTransport(const TWebBridgeTransport &) = delete;
  TWebBridgeTransport &operator=(const TWebBridgeTransport &) = delete;

  const TBridgeUrl &Url() const { return Parts; }

  void Run() override;
  void Send(std::string_view text) override;
  void StopSender() override;
  void Unblock() override;
  void Release() override;
  // Open for lines from the start: they wait for the id.
  bool IsOpen() const override { return true; }

  // How long Disconnect lets queued lines be posted before it breaks off.
  static constexpr int64_t LingerMs = 500;

private:
  struct TOutgoingLine {
    std::string Text;
    int64_t ElapsedMs;
  };

  void OnEvent(std::string_view name, std::string_view data) override { DispatchEvent(name, data); }
  void DispatchEvent(std::string_view name, std::string_view data);
  std::string ReadEventStream();
  void PostThreadMain();
  void FlushOutgoing();
  std::string PostLine(const std::string &line, int64_t elapsedMs, const std::string &id);
  int PerformPost();
  bool PostAborted() const;
  void Signal();
  std::string Origin() const;

  TIcsNet &Net;
  TBridgeUrl Parts;
  std::string CaBundle;
  std::string LoadError; // why the HTTP client is missing

  // Guarded by the net's lock.
  std::string SessionId;
  std::deque<TOutgoingLine> Outgoing;
  bool WakeSignalled = false;
  std::condition_variable WakeEvent;

  std::atomic<int64_t> TurnStart;
  std::atomic<bool> Aborted{false};
  std::atomic<bool> StopPosting{false};
  std::atomic<int64_t> StopAt{0};
  // The HTTP client's handles, owned here and known only to the .cpp.
  struct TCurlHandles;
  std::unique_ptr<TCurlHandles> Handles;
  std::thread PostThread;
};
