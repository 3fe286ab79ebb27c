#pragma once
// A fake web bridge for tests: an HTTPS (or plain HTTP) server on 127.0.0.1
// with a free port that serves BasePath + "/api/term" as an event stream and
// takes each command line as a POST. Bridged to a FICS server, every stream
// opens a TCP connection there: the server's lines go down as events, its
// prompts as "p" events, and posted lines go up with a line feed. Without a
// FICS server the test writes the stream's events itself.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace fakebridge {

enum TBridgeCert {
  bcLoopback,   // signed by the test authority for 127.0.0.1 and localhost
  bcOtherHost,  // signed by the test authority for another host name
  bcSelfSigned, // for 127.0.0.1, signed by no known authority
  bcExpired,    // signed by the test authority for 127.0.0.1, expired long ago
  bcPlainHttp,  // no TLS at all
};

// One GET of the stream, as it arrived.
struct TStreamRequest {
  std::string Path;
  std::string Accept;
  std::string CacheControl;
  std::string UserAgent;
};

// One POST, as it arrived.
struct TPost {
  std::string Path;
  std::string Id;
  std::string TimeText; // the t parameter as sent
  std::string ContentType;
  std::string Body;
  int RemotePort = 0; // tells the client's connections apart
};

class TFakeWebBridge {
public:
  static constexpr int64_t DefaultWaitMs = 5000;

  explicit TFakeWebBridge(TBridgeCert cert = bcLoopback, std::string basePath = "");
  ~TFakeWebBridge();
  TFakeWebBridge(const TFakeWebBridge &) = delete;
  TFakeWebBridge &operator=(const TFakeWebBridge &) = delete;

  // False when the server could not start (for example the certificates).
  bool Ok() const { return ListenPort != 0; }
  uint16_t Port() const { return ListenPort; }
  // "https://127.0.0.1:<port>" and the base path.
  std::string Url() const;

  // Every later stream relays to the FICS server on this loopback port.
  void BridgeTo(uint16_t ficsPort);
  // Streams get this status instead of 200 (with a short body).
  void SetStreamStatus(int status);
  // Posts get this status instead of being delivered.
  void SetPostStatus(int status);
  // Each stream starts with an "id" event (on by default; the ids differ).
  void SetAutoId(bool on);
  // While idle, a stream carries a comment every 100 ms (on by default), so
  // that a client that went away is noticed.
  void SetKeepAlive(bool on);

  bool WaitForStreams(int count, int64_t timeoutMs = DefaultWaitMs);
  std::vector<TStreamRequest> StreamRequests() const;
  // Raw event-stream bytes to the newest stream; false when none is open.
  bool SendEvent(std::string_view bytes);
  bool SendId(std::string_view id);
  // Ends the newest stream from the server's side.
  bool EndStream();
  // Waits until no stream is open any more (the client left or it ended).
  bool WaitForNoStream(int64_t timeoutMs = DefaultWaitMs);
  // The id of the newest stream.
  std::string CurrentId() const;

  bool WaitForPosts(size_t count, int64_t timeoutMs = DefaultWaitMs);
  std::vector<TPost> Posts() const;
  // Requests of any kind that reached the server.
  int Requests() const;

private:
  struct TStream;
  void HandleStream(const httplib::Request &request, httplib::Response &response);
  void HandlePost(const httplib::Request &request, httplib::Response &response);
  void Relay(std::shared_ptr<TStream> stream);
  bool Enqueue(const std::shared_ptr<TStream> &stream, std::string_view bytes);
  std::shared_ptr<TStream> Newest() const;
  template <typename TPredicate> bool WaitFor(int64_t timeoutMs, TPredicate done);

  std::unique_ptr<httplib::Server> Server;
  bool Secure = true;
  std::string BasePath;
  uint16_t ListenPort = 0;
  std::thread Thread;

  mutable std::mutex Mutex;
  std::condition_variable Changed;
  bool Stopping = false;
  uint16_t FicsPort = 0;
  int StreamStatus = 200;
  int PostStatus = 200;
  bool AutoId = true;
  bool KeepAlive = true;
  int StreamCount = 0;
  int RequestCount = 0;
  std::vector<std::shared_ptr<TStream>> Streams;
  std::vector<TStreamRequest> StreamLog;
  std::vector<TPost> PostLog;
};

} // namespace fakebridge
