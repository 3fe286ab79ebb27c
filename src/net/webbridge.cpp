#include "net/webbridge.h"

#include "base/clock.h"
#include "base/text.h"
#include "net/connection.h"
#include "net/curlapi.h"
#include "net/httperrors.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <mutex>

namespace {

constexpr long ConnectLimitMs = 15000;
constexpr int64_t StreamIdleLimitMs = 60000;
constexpr long PostIdleLimitS = 15;
constexpr long PostTotalLimitMs = 60000;
// How long the stream loop waits for the network before it looks at the
// time-out and the terminate request again.
constexpr int StreamPollSliceMs = 200;
constexpr int PostPollSliceMs = 50;
constexpr auto SenderWakeInterval = std::chrono::milliseconds(1000);

struct TCurlEasyFree {
  void operator()(CURL *handle) const { Curl().EasyCleanup(handle); }
};
struct TCurlMultiFree {
  void operator()(CURLM *handle) const { Curl().MultiCleanup(handle); }
};
struct TCurlListFree {
  void operator()(curl_slist *list) const { Curl().SlistFreeAll(list); }
};
using TCurlEasy = std::unique_ptr<CURL, TCurlEasyFree>;
using TCurlMulti = std::unique_ptr<CURLM, TCurlMultiFree>;
using TCurlList = std::unique_ptr<curl_slist, TCurlListFree>;

TCurlList HeaderList(std::initializer_list<const char *> lines) {
  curl_slist *list = nullptr;
  for (const char *line : lines)
    if (curl_slist *longer = Curl().SlistAppend(list, line))
      list = longer;
  return TCurlList(list);
}

uint16_t ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5)
    return 0;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return 0;
    value = value * 10 + unsigned(c - '0');
  }
  return value <= 65535 ? uint16_t(value) : 0;
}

// The failure in words, with what libcurl learnt about the certificate or the
// refused connect.
std::string FailureText(CURL *handle, CURLcode result) {
  long verifyResult = 0;
  long osError = 0;
  Curl().EasyGetinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
  Curl().EasyGetinfo(handle, CURLINFO_OS_ERRNO, &osError);
  return HttpErrorText(result, verifyResult, osError);
}

size_t IgnoreBody(char *, size_t size, size_t count, void *) {
  return size * count;
}

// Everything one run of the stream request needs in its callbacks.
struct TStreamCallbacks {
  TIcsNet *Net = nullptr;
  TEventStreamParser Parser;
  TEventStreamSink *Sink = nullptr;
  CURL *Request = nullptr;
  bool HeadersDone = false;
  long RefusedStatus = 0;
  int64_t LastReceived = 0;
};

size_t StreamHeader(char *bytes, size_t size, size_t count, void *user) {
  auto &state = *static_cast<TStreamCallbacks *>(user);
  const size_t length = size * count;
  const bool blankLine = length <= 2 && (length == 0 || bytes[0] == '\r' || bytes[0] == '\n');
  state.LastReceived = TickMs();
  if (!blankLine || state.HeadersDone)
    return length;
  long status = 0;
  Curl().EasyGetinfo(state.Request, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200)
    return length; // an interim answer; the real one follows
  if (status != 200) {
    state.RefusedStatus = status;
    return 0;
  }
  state.HeadersDone = true;
  state.Net->PushItem(nkConnected);
  return length;
}

size_t StreamBody(char *bytes, size_t size, size_t count, void *user) {
  auto &state = *static_cast<TStreamCallbacks *>(user);
  const size_t length = size * count;
  state.LastReceived = TickMs();
  if (!state.HeadersDone)
    return length;
  state.Parser.Feed(std::string_view(bytes, length), *state.Sink);
  return length;
}

TCurlEasy NewHandle(const std::string &caBundle) {
  TCurlEasy handle(Curl().EasyInit());
  if (!handle)
    return handle;
  CURL *h = handle.get();
  Curl().EasySetopt(h, CURLOPT_USERAGENT, "Ostrel ICS");
  Curl().EasySetopt(h, CURLOPT_NOSIGNAL, 1L);
  Curl().EasySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs);
  Curl().EasySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().EasySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().EasySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().EasySetopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!caBundle.empty())
    Curl().EasySetopt(h, CURLOPT_CAINFO, caBundle.c_str());
  return handle;
}

} // namespace

struct TWebBridgeTransport::TCurlHandles {
  TCurlMulti StreamRequest{Curl().MultiInit()}; // runs the stream; Unblock wakes it
  TCurlMulti PostRequest{Curl().MultiInit()};   // runs one post; StopSender wakes it
  TCurlEasy PostConnection;                     // reused by every post; sender thread only
};

TBridgeUrl ParseBridgeUrl(std::string_view url) {
  TBridgeUrl parts;
  parts.Secure = StartsWithAscii(url, "https://");
  const size_t schemeEnd = url.find("://");
  std::string_view rest = schemeEnd == std::string_view::npos ? url : url.substr(schemeEnd + 3);
  const size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    parts.BasePath = rest.substr(slash);
    rest = rest.substr(0, slash);
  }
  while (!parts.BasePath.empty() && parts.BasePath.back() == '/')
    parts.BasePath.pop_back();
  // An IPv6 address keeps its colons inside brackets.
  const size_t hostEnd = rest.substr(0, 1) == "[" ? rest.find(']') : 0;
  const size_t colon = rest.find(':', hostEnd == std::string_view::npos ? 0 : hostEnd);
  if (colon != std::string_view::npos) {
    parts.Port = ParsePort(rest.substr(colon + 1));
    rest = rest.substr(0, colon);
  } else {
    parts.Port = parts.Secure ? 443 : 80;
  }
  parts.Host = rest;
  return parts;
}

bool IsMyTurnLine(std::string_view data) {
  if (data.substr(0, 5) != "<12> ")
    return false;
  int index = 0;
  size_t at = 0;
  while (at < data.size()) {
    const size_t end = std::min(data.find(' ', at), data.size());
    if (end > at) {
      if (index == 19)
        return data.substr(at, end - at) == "1";
      ++index;
    }
    at = end + 1;
  }
  return false;
}

std::string PostTarget(std::string_view basePath, std::string_view id, int64_t elapsedMs) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string target(basePath);
  target += "/api/term?id=";
  for (char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      target += c;
    } else {
      target += '%';
      target += Hex[byte >> 4];
      target += Hex[byte & 15];
    }
  }
  const int64_t t = std::clamp<int64_t>(elapsedMs, INT32_MIN, INT32_MAX);
  target += "&t=" + std::to_string(t);
  return target;
}

TWebBridgeTransport::TWebBridgeTransport(TIcsNet &net, const std::string &url)
    : Net(net), Parts(ParseBridgeUrl(url)), TurnStart(TickMs()) {
  if (!LoadCurl(LoadError))
    return;
  if (const char *bundle = std::getenv(CaBundleVariable))
    CaBundle = bundle;
  Handles = std::make_unique<TCurlHandles>();
  PostThread = std::thread(&TWebBridgeTransport::PostThreadMain, this);
}

TWebBridgeTransport::~TWebBridgeTransport() {
  StopSender();
  Release();
}

std::string TWebBridgeTransport::Origin() const {
  return std::string(Parts.Secure ? "https://" : "http://") + Parts.Host + ":" +
         std::to_string(Parts.Port);
}

void TWebBridgeTransport::Run() {
  const std::string error = Handles ? ReadEventStream() : LoadError;
  if (!error.empty() && !Net.Closing() && !Aborted.load())
    Net.PushItem(nkError, error);
}

std::string TWebBridgeTransport::ReadEventStream() {
  if (Parts.Port == 0)
    return HttpErrorText(CURLE_COULDNT_CONNECT);
  CURLM *multi = Handles ? Handles->StreamRequest.get() : nullptr;
  const TCurlEasy handle = NewHandle(CaBundle);
  CURL *request = handle.get();
  if (!request || !multi)
    return HttpErrorText(CURLE_OUT_OF_MEMORY);
  TStreamCallbacks state;
  state.Net = &Net;
  state.Sink = this;
  state.Request = request;
  state.LastReceived = TickMs();

  const std::string url = Origin() + Parts.BasePath + "/api/term";
  const TCurlList headers = HeaderList({"Accept: text/event-stream", "Cache-Control: no-cache"});
  Curl().EasySetopt(request, CURLOPT_URL, url.c_str());
  Curl().EasySetopt(request, CURLOPT_HTTPHEADER, headers.get());
  Curl().EasySetopt(request, CURLOPT_HEADERFUNCTION, StreamHeader);
  Curl().EasySetopt(request, CURLOPT_HEADERDATA, &state);
  Curl().EasySetopt(request, CURLOPT_WRITEFUNCTION, StreamBody);
  Curl().EasySetopt(request, CURLOPT_WRITEDATA, &state);

  CURLcode result = CURLE_OK;
  Curl().MultiAddHandle(multi, request);
  for (;;) {
    int running = 0;
    if (Curl().MultiPerform(multi, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    if (Aborted.load() || Net.TerminateRequested())
      break;
    if (running == 0) {
      int left = 0;
      while (CURLMsg *message = Curl().MultiInfoRead(multi, &left))
        if (message->msg == CURLMSG_DONE)
          result = message->data.result;
      break;
    }
    if (TickMs() - state.LastReceived > StreamIdleLimitMs) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    Curl().MultiPoll(multi, nullptr, 0, StreamPollSliceMs, nullptr);
  }
  const std::string failure = result == CURLE_OK ? std::string() : FailureText(request, result);
  Curl().MultiRemoveHandle(multi, request);

  if (state.RefusedStatus != 0)
    return "the server answers HTTP " + std::to_string(state.RefusedStatus);
  return failure;
}

void TWebBridgeTransport::DispatchEvent(std::string_view name, std::string_view data) {
  if (name == "id") {
    {
      std::lock_guard<std::mutex> guard(NetLock(Net));
      SessionId = data;
    }
    Signal();
    return;
  }
  if (IsMyTurnLine(data))
    TurnStart = TickMs();
  if (name == "p") {
    Net.ProcessIncoming(data);
  } else {
    std::string line;
    line.reserve(data.size() + 1);
    line.append(data);
    line += '\n';
    Net.ProcessIncoming(line);
  }
}

void TWebBridgeTransport::Send(std::string_view text) {
  {
    std::lock_guard<std::mutex> guard(NetLock(Net));
    Outgoing.push_back({std::string(text), TickMs() - TurnStart.load()});
  }
  Signal();
}

void TWebBridgeTransport::Signal() {
  {
    std::lock_guard<std::mutex> guard(NetLock(Net));
    WakeSignalled = true;
  }
  WakeEvent.notify_one();
}

void TWebBridgeTransport::StopSender() {
  if (!PostThread.joinable())
    return;
  StopAt = TickMs();
  StopPosting = true;
  Signal();
  PostThread.join();
}

bool TWebBridgeTransport::PostAborted() const {
  return StopPosting.load() && TickMs() - StopAt.load() >= LingerMs;
}

void TWebBridgeTransport::Unblock() {
  Aborted = true;
  if (Handles && Handles->StreamRequest)
    Curl().MultiWakeup(Handles->StreamRequest.get());
}

void TWebBridgeTransport::Release() {
  if (Handles)
    Handles->StreamRequest.reset();
}

void TWebBridgeTransport::PostThreadMain() {
  while (!StopPosting.load()) {
    {
      std::unique_lock<std::mutex> lock(NetLock(Net));
      WakeEvent.wait_for(lock, SenderWakeInterval, [this] { return WakeSignalled; });
      WakeSignalled = false;
    }
    FlushOutgoing();
  }
  FlushOutgoing();
  Handles->PostConnection.reset();
}

void TWebBridgeTransport::FlushOutgoing() {
  for (;;) {
    TOutgoingLine next;
    std::string id;
    {
      std::lock_guard<std::mutex> guard(NetLock(Net));
      if (SessionId.empty() || Outgoing.empty())
        return;
      next = std::move(Outgoing.front());
      Outgoing.pop_front();
      id = SessionId;
    }
    const std::string error = PostLine(next.Text, next.ElapsedMs, id);
    // Lines still queued when Disconnect broke off are given up quietly.
    if (!error.empty() && !Net.Closing() && !PostAborted())
      Net.PushItem(nkError, "sending: " + error);
  }
}

// One post through the multi interface, so that Disconnect can break it off
// however the server behaves.
int TWebBridgeTransport::PerformPost() {
  CURLM *multi = Handles->PostRequest.get();
  CURL *post = Handles->PostConnection.get();
  if (!multi)
    return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  Curl().MultiAddHandle(multi, post);
  for (;;) {
    int running = 0;
    if (Curl().MultiPerform(multi, &running) != CURLM_OK) {
      result = CURLE_SEND_ERROR;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (CURLMsg *message = Curl().MultiInfoRead(multi, &left))
        if (message->msg == CURLMSG_DONE)
          result = message->data.result;
      break;
    }
    if (PostAborted()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    Curl().MultiPoll(multi, nullptr, 0, PostPollSliceMs, nullptr);
  }
  Curl().MultiRemoveHandle(multi, post);
  return result;
}

std::string TWebBridgeTransport::PostLine(const std::string &line, int64_t elapsedMs,
                                          const std::string &id) {
  if (Parts.Port == 0)
    return HttpErrorText(CURLE_COULDNT_CONNECT);
  if (!Handles->PostConnection) {
    Handles->PostConnection = NewHandle(CaBundle);
    CURL *post = Handles->PostConnection.get();
    if (!post)
      return HttpErrorText(CURLE_OUT_OF_MEMORY);
    Curl().EasySetopt(post, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().EasySetopt(post, CURLOPT_LOW_SPEED_TIME, PostIdleLimitS);
    Curl().EasySetopt(post, CURLOPT_TIMEOUT_MS, PostTotalLimitMs);
    Curl().EasySetopt(post, CURLOPT_WRITEFUNCTION, IgnoreBody);
  }
  CURL *post = Handles->PostConnection.get();
  const std::string url = Origin() + PostTarget(Parts.BasePath, id, elapsedMs);
  // "Expect:" keeps curl from waiting for a "100 Continue" before the body.
  const TCurlList headers = HeaderList({"Content-Type: text/plain; charset=utf-8", "Expect:"});
  Curl().EasySetopt(post, CURLOPT_URL, url.c_str());
  Curl().EasySetopt(post, CURLOPT_HTTPHEADER, headers.get());
  Curl().EasySetopt(post, CURLOPT_POSTFIELDSIZE, long(line.size()));
  Curl().EasySetopt(post, CURLOPT_COPYPOSTFIELDS, line.c_str());
  const int result = PerformPost();
  Curl().EasySetopt(post, CURLOPT_HTTPHEADER, nullptr);
  if (result != CURLE_OK)
    return FailureText(post, CURLcode(result));
  long status = 0;
  Curl().EasyGetinfo(post, CURLINFO_RESPONSE_CODE, &status);
  if (status == 404)
    return "the server does not know this connection any more";
  if (status != 200)
    return "HTTP " + std::to_string(status);
  return {};
}
