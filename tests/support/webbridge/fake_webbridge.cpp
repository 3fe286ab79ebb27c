/*
 * Serves a fake web bridge over HTTP or HTTPS on loopback: a GET on BasePath + "/api/term" opens
 * an event stream and a POST there carries one command line. Each accepted GET makes a TStream
 * that sits in Streams. When a FICS port is set, a relay thread reads that server's socket and
 * turns its output into events in the stream's Outbox. The chunked content provider drains the
 * Outbox to the client. A POST finds the live stream by id and writes its body to that stream's
 * socket. Every piece of shared state is guarded by Mutex, and each change is signalled on
 * Changed, which the WaitFor methods and the providers sleep on.
 */
#include "fake_webbridge.h"

#include "test_certificates.h"

#include <arpa/inet.h>
#include <chrono>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakebridge {

namespace {

// Each provider call waits at most this long, so keep-alive timing and Stopping are checked again
// even when nothing notifies Changed.
constexpr auto ProviderSlice = std::chrono::milliseconds(20);
// Gap without writes after which an idle stream gets a comment line.
constexpr int64_t KeepAliveMs = 100;

// Uses the steady clock, so deadlines and idle gaps do not move when the wall clock is changed.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int ConnectLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Drops every carriage return, not only a trailing one: "abc\r" gives "abc" and "a\rb" gives "ab".
std::string WithoutCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r')
      out += c;
  return out;
}

// Text shorter than two characters never counts as a prompt. For example, "fics% " ends in a
// prompt, but "fics%" without the trailing space does not.
bool EndsInPrompt(const std::string &text) {
  const size_t n = text.size();
  return n >= 2 && text[n - 1] == ' ' &&
         (text[n - 2] == '%' || text[n - 2] == ':' || text[n - 2] == '>');
}

// With name "p" and data "fics% " the result is "event: p\ndata: fics% \n\n". An empty name leaves
// out the event line.
std::string Event(std::string_view name, std::string_view data) {
  std::string event;
  if (!name.empty())
    event.append("event: ").append(name).append("\n");
  return event.append("data: ").append(data).append("\n\n");
}

} // namespace

// Holds the per-stream state shared by the handler, its provider, the release callback and Relay.
// Outbox holds the bytes not yet written to the client, and FicsFd stays -1 when the stream is not
// bridged.
struct TFakeWebBridge::TStream {
  std::string Id;
  std::string Outbox;
  bool Ended = false; // the bridge wants the stream to end
  bool Gone = false;  // the response is over
  int FicsFd = -1;
  std::thread RelayThread;
};

// On any failure (no certificates, an invalid server, or no port) the constructor returns early
// with ListenPort still 0, so Ok() is false and no listening thread exists.
TFakeWebBridge::TFakeWebBridge(TBridgeCert cert, std::string basePath)
    : BasePath(std::move(basePath)) {
  Secure = cert != bcPlainHttp;
  if (Secure) {
    const TTestCertificates &certificates = TestCertificates();
    if (!certificates.Ok)
      return;
    // Any kind not matched earlier, bcSelfSigned included, takes the self-signed files.
    const TCertificateFiles &files = cert == bcLoopback    ? certificates.Loopback
                                     : cert == bcOtherHost ? certificates.OtherHost
                                     : cert == bcExpired   ? certificates.Expired
                                                           : certificates.SelfSigned;
    Server = std::make_unique<httplib::SSLServer>(files.Cert.c_str(), files.Key.c_str());
  } else {
    Server = std::make_unique<httplib::Server>();
  }
  if (!Server->is_valid())
    return;
  // One kept connection must carry every post of a test.
  Server->set_keep_alive_max_count(100000);
  // httplib takes this limit in seconds.
  Server->set_keep_alive_timeout(30);
  // Event chunks are small, so Nagle's algorithm would otherwise hold them back.
  Server->set_tcp_nodelay(true);
  const std::string path = BasePath + "/api/term";
  Server->Get(path, [this](const httplib::Request &request, httplib::Response &response) {
    HandleStream(request, response);
  });
  Server->Post(path, [this](const httplib::Request &request, httplib::Response &response) {
    HandlePost(request, response);
  });
  // httplib calls the logger for each handled request, so rejected streams and posts are counted
  // too.
  Server->set_logger([this](const httplib::Request &, const httplib::Response &) {
    std::lock_guard<std::mutex> guard(Mutex);
    ++RequestCount;
  });
  // Binding to port 0 lets the system pick a free port. A failure returns a value of 0 or less.
  const int port = Server->bind_to_any_port("127.0.0.1");
  if (port <= 0)
    return;
  ListenPort = static_cast<uint16_t>(port);
  // listen_after_bind blocks until stop(), so it runs on its own thread.
  Thread = std::thread([this] { Server->listen_after_bind(); });
  // stop() only reaches a server that has begun listening.
  const int64_t deadline = NowMs() + DefaultWaitMs;
  while (!Server->is_running() && NowMs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Order matters here. Stopping is set and the FICS sockets are shut down under the lock, so that
// each recv in Relay returns and the providers end their streams. Then the server is stopped and
// joined. Only after that are the relay threads joined and their sockets closed, so no fd is
// closed while a thread still reads it.
TFakeWebBridge::~TFakeWebBridge() {
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Stopping = true;
    for (auto &stream : Streams)
      if (stream->FicsFd >= 0)
        ::shutdown(stream->FicsFd, SHUT_RDWR);
  }
  Changed.notify_all();
  if (Server)
    Server->stop();
  if (Thread.joinable())
    Thread.join();
  // No lock is needed here, because the server thread has been joined and nothing can add to
  // Streams any more.
  for (auto &stream : Streams) {
    if (stream->RelayThread.joinable())
      stream->RelayThread.join();
    if (stream->FicsFd >= 0)
      ::close(stream->FicsFd);
  }
}

std::string TFakeWebBridge::Url() const {
  return std::string(Secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(ListenPort) +
         BasePath;
}

// HandleStream reads FicsPort only when a GET arrives, so this applies only to streams opened
// later.
void TFakeWebBridge::BridgeTo(uint16_t ficsPort) {
  std::lock_guard<std::mutex> guard(Mutex);
  FicsPort = ficsPort;
}

void TFakeWebBridge::SetStreamStatus(int status) {
  std::lock_guard<std::mutex> guard(Mutex);
  StreamStatus = status;
}

void TFakeWebBridge::SetPostStatus(int status) {
  std::lock_guard<std::mutex> guard(Mutex);
  PostStatus = status;
}

void TFakeWebBridge::SetAutoId(bool on) {
  std::lock_guard<std::mutex> guard(Mutex);
  AutoId = on;
}

void TFakeWebBridge::SetKeepAlive(bool on) {
  std::lock_guard<std::mutex> guard(Mutex);
  KeepAlive = on;
}

void TFakeWebBridge::HandleStream(const httplib::Request &request, httplib::Response &response) {
  auto stream = std::make_shared<TStream>();
  uint16_t ficsPort = 0;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    StreamLog.push_back({request.path, request.get_header_value("Accept"),
                         request.get_header_value("Cache-Control"),
                         request.get_header_value("User-Agent")});
    // Counted before the status check, so WaitForStreams also sees rejected GETs. Ids come from
    // this count: the third GET gets "conn-3".
    ++StreamCount;
    if (StreamStatus != 200) {
      // Wakes WaitForStreams even though this stream is refused.
      Changed.notify_all();
      response.status = StreamStatus;
      response.set_content("the bridge is not available", "text/plain");
      return;
    }
    stream->Id = "conn-" + std::to_string(StreamCount);
    if (AutoId)
      stream->Outbox = Event("id", stream->Id);
    // The port is copied under the lock, and the connect happens outside it because connect can
    // block.
    ficsPort = FicsPort;
  }
  if (ficsPort != 0) {
    stream->FicsFd = ConnectLoopback(ficsPort);
    // A failed connect answers 502 and never registers the stream, yet StreamCount has already
    // counted it.
    if (stream->FicsFd < 0) {
      response.status = 502;
      return;
    }
    // The thread holds its own shared_ptr, so the stream outlives this handler.
    stream->RelayThread = std::thread(&TFakeWebBridge::Relay, this, stream);
  }
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Streams.push_back(stream);
  }
  Changed.notify_all();

  // Lives in a shared_ptr so that the by-value lambda can update it from one call to the next.
  auto lastWrite = std::make_shared<int64_t>(NowMs());
  response.set_header("Cache-Control", "no-cache");
  // httplib calls the provider again and again. Each call waits for output, an end or shutdown,
  // takes the whole Outbox and writes it. Returning false after a failed write ends the response.
  response.set_chunked_content_provider(
      "text/event-stream",
      [this, stream, lastWrite](size_t, httplib::DataSink &sink) {
        std::unique_lock<std::mutex> lock(Mutex);
        Changed.wait_for(lock, ProviderSlice,
                         [&] { return !stream->Outbox.empty() || stream->Ended || Stopping; });
        std::string bytes = std::move(stream->Outbox);
        // A moved-from string has an unspecified value, so it is cleared explicitly.
        stream->Outbox.clear();
        const bool end = stream->Ended || Stopping;
        // A keep-alive is sent only when nothing else is pending and the stream is not ending. ":
        // idle\n" is an event-stream comment that clients ignore.
        if (bytes.empty() && !end && KeepAlive && NowMs() - *lastWrite >= KeepAliveMs)
          bytes = ": idle\n";
        // The lock is released before writing, because a slow client could block sink.write and
        // would stall Relay, Enqueue and the handlers.
        lock.unlock();
        if (!bytes.empty()) {
          *lastWrite = NowMs();
          if (!sink.write(bytes.data(), bytes.size()))
            return false;
        }
        // done() comes after the last bytes are written, so output queued before the end still
        // reaches the client.
        if (end)
          sink.done();
        return true;
      },
      [this, stream](bool) {
        std::lock_guard<std::mutex> guard(Mutex);
        stream->Gone = true;
        if (stream->FicsFd >= 0)
          ::shutdown(stream->FicsFd, SHUT_RDWR);
        Changed.notify_all();
      });
}

// Each complete line becomes an unnamed event, and a trailing partial line that ends in a prompt
// becomes a "p" event. For example, "Hi\r\nfics% " gives "data: Hi\n\n" followed by "event:
// p\ndata: fics% \n\n". Any other partial line waits in pending for more bytes.
void TFakeWebBridge::Relay(std::shared_ptr<TStream> stream) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(stream->FicsFd, buffer, sizeof buffer, 0);
    // Ends on peer close, on error, or on the shutdown from the release callback or the
    // destructor.
    if (got <= 0)
      break;
    pending.append(buffer, static_cast<size_t>(got));
    std::string events;
    size_t feed;
    while ((feed = pending.find('\n')) != std::string::npos) {
      events += Event("", WithoutCr(std::string_view(pending).substr(0, feed)));
      pending.erase(0, feed + 1);
    }
    const std::string rest = WithoutCr(pending);
    if (EndsInPrompt(rest)) {
      events += Event("p", rest);
      pending.clear();
    }
    // When Enqueue refuses, the events are dropped, but reading goes on until the socket closes.
    if (!events.empty())
      Enqueue(stream, events);
  }
  // Ending lets the provider finish the stream. Any partial line still in pending is dropped.
  std::lock_guard<std::mutex> guard(Mutex);
  stream->Ended = true;
  Changed.notify_all();
}

// Returns false for a null, Gone or Ended stream; otherwise it appends the bytes and wakes the
// provider.
bool TFakeWebBridge::Enqueue(const std::shared_ptr<TStream> &stream, std::string_view bytes) {
  if (!stream)
    return false;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    if (stream->Gone || stream->Ended)
      return false;
    stream->Outbox.append(bytes);
  }
  Changed.notify_all();
  return true;
}

// Every post is logged, refused ones included. A status other than 200 from SetPostStatus wins.
// Otherwise the post gets 404 unless a stream that is not Gone carries that id. The loop does not
// stop at the first match, so when ids repeat, the last matching stream's socket is used.
void TFakeWebBridge::HandlePost(const httplib::Request &request, httplib::Response &response) {
  TPost post{request.path,
             request.get_param_value("id"),
             request.get_param_value("t"),
             request.get_header_value("Content-Type"),
             request.body,
             request.remote_port};
  int fd = -1;
  int status = 200;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    PostLog.push_back(post);
    Changed.notify_all();
    status = PostStatus;
    if (status == 200) {
      status = 404;
      for (auto &stream : Streams)
        if (stream->Id == post.Id && !stream->Gone) {
          status = 200;
          fd = stream->FicsFd;
        }
    }
  }
  response.status = status;
  if (status != 200) {
    response.set_content("no", "text/plain");
    return;
  }
  // An unbridged stream has fd -1, so its post is answered "ok" without being sent anywhere.
  if (fd >= 0) {
    // Sent outside the lock. MSG_NOSIGNAL makes a closed peer return an error instead of raising
    // SIGPIPE in the test process, and the result is ignored.
    const std::string line = post.Body + "\n";
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  }
  response.set_content("ok", "text/plain");
}

// The predicate is checked under Mutex at each wake-up. The return value is its last result when
// the time runs out.
template <typename TPredicate> bool TFakeWebBridge::WaitFor(int64_t timeoutMs, TPredicate done) {
  std::unique_lock<std::mutex> lock(Mutex);
  return Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

bool TFakeWebBridge::WaitForStreams(int count, int64_t timeoutMs) {
  return WaitFor(timeoutMs, [&] { return StreamCount >= count; });
}

std::vector<TStreamRequest> TFakeWebBridge::StreamRequests() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return StreamLog;
}

// Returns the most recently registered stream, which may already have ended or gone, or null when
// there is none.
std::shared_ptr<TFakeWebBridge::TStream> TFakeWebBridge::Newest() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return Streams.empty() ? nullptr : Streams.back();
}

bool TFakeWebBridge::SendEvent(std::string_view bytes) {
  return Enqueue(Newest(), bytes);
}

// The id is replaced even when the following Enqueue refuses an Ended or Gone stream.
bool TFakeWebBridge::SendId(std::string_view id) {
  auto stream = Newest();
  if (!stream)
    return false;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    stream->Id = id;
  }
  return Enqueue(stream, Event("id", id));
}

// Only marks the stream Ended. The FICS socket stays open until the release callback shuts it
// down.
bool TFakeWebBridge::EndStream() {
  auto stream = Newest();
  if (!stream)
    return false;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    stream->Ended = true;
  }
  Changed.notify_all();
  return true;
}

// This is also true when no stream was ever registered.
bool TFakeWebBridge::WaitForNoStream(int64_t timeoutMs) {
  return WaitFor(timeoutMs, [&] {
    for (auto &stream : Streams)
      if (!stream->Gone)
        return false;
    return true;
  });
}

// Newest takes Mutex itself and the mutex is not recursive, so the lock is taken again only after
// Newest returns.
std::string TFakeWebBridge::CurrentId() const {
  auto stream = Newest();
  std::lock_guard<std::mutex> guard(Mutex);
  return stream ? stream->Id : std::string();
}

bool TFakeWebBridge::WaitForPosts(size_t count, int64_t timeoutMs) {
  return WaitFor(timeoutMs, [&] { return PostLog.size() >= count; });
}

std::vector<TPost> TFakeWebBridge::Posts() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return PostLog;
}

int TFakeWebBridge::Requests() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return RequestCount;
}

} // namespace fakebridge
