#include "net/webbridge.h"

#include "base/clock.h"
#include "net/connection.h"
#include "net/httperrors.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace {

constexpr long ConnectLimitMs = 15000;
constexpr int64_t StreamIdleLimitMs = 60000;
constexpr long PostIdleLimitS = 15;
constexpr long PostTotalLimitMs = 60000;
// How long the stream loop waits for the network before it looks at the
// time-out and the terminate request again.
constexpr int StreamPollSliceMs = 200;
constexpr auto SenderWakeInterval = std::chrono::milliseconds(1000);

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != prefix[i])
      return false;
  }
  return true;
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
  curl_easy_getinfo(handle, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
  curl_easy_getinfo(handle, CURLINFO_OS_ERRNO, &osError);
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
  curl_easy_getinfo(state.Request, CURLINFO_RESPONSE_CODE, &status);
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

} // namespace

TBridgeUrl ParseBridgeUrl(std::string_view url) {
  TBridgeUrl parts;
  parts.Secure = StartsWithNoCase(url, "https://");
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
  InitCurlOnce();
  if (const char *bundle = std::getenv(CaBundleVariable))
    CaBundle = bundle;
  StreamRequest = curl_multi_init();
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

CURL *TWebBridgeTransport::NewHandle() const {
  CURL *handle = curl_easy_init();
  if (!handle)
    return nullptr;
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Ostrel ICS");
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, ConnectLimitMs);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!CaBundle.empty())
    curl_easy_setopt(handle, CURLOPT_CAINFO, CaBundle.c_str());
  return handle;
}

void TWebBridgeTransport::Run() {
  const std::string error = ReadEventStream();
  if (!error.empty() && !Net.Closing() && !Aborted.load())
    Net.PushItem(nkError, error);
}

std::string TWebBridgeTransport::ReadEventStream() {
  if (Parts.Port == 0)
    return HttpErrorText(CURLE_COULDNT_CONNECT);
  CURL *request = NewHandle();
  if (!request || !StreamRequest) {
    if (request)
      curl_easy_cleanup(request);
    return HttpErrorText(CURLE_OUT_OF_MEMORY);
  }
  TStreamCallbacks state;
  state.Net = &Net;
  state.Sink = this;
  state.Request = request;
  state.LastReceived = TickMs();

  const std::string url = Origin() + Parts.BasePath + "/api/term";
  curl_slist *headers = nullptr;
  headers = curl_slist_append(headers, "Accept: text/event-stream");
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  curl_easy_setopt(request, CURLOPT_URL, url.c_str());
  curl_easy_setopt(request, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(request, CURLOPT_HEADERFUNCTION, StreamHeader);
  curl_easy_setopt(request, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(request, CURLOPT_WRITEFUNCTION, StreamBody);
  curl_easy_setopt(request, CURLOPT_WRITEDATA, &state);

  CURLcode result = CURLE_OK;
  curl_multi_add_handle(StreamRequest, request);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(StreamRequest, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    if (Aborted.load() || Net.TerminateRequested())
      break;
    if (running == 0) {
      int left = 0;
      while (CURLMsg *message = curl_multi_info_read(StreamRequest, &left))
        if (message->msg == CURLMSG_DONE)
          result = message->data.result;
      break;
    }
    if (TickMs() - state.LastReceived > StreamIdleLimitMs) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    curl_multi_poll(StreamRequest, nullptr, 0, StreamPollSliceMs, nullptr);
  }
  const std::string failure = result == CURLE_OK ? std::string() : FailureText(request, result);
  curl_multi_remove_handle(StreamRequest, request);
  curl_easy_cleanup(request);
  curl_slist_free_all(headers);

  if (state.RefusedStatus != 0)
    return "the server answers HTTP " + std::to_string(state.RefusedStatus);
  return failure;
}

void TWebBridgeTransport::DispatchEvent(std::string_view name, std::string_view data) {
  if (name == "id") {
    {
      std::lock_guard<std::mutex> guard(Net.Lock());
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
    std::lock_guard<std::mutex> guard(Net.Lock());
    Outgoing.push_back({std::string(text), TickMs() - TurnStart.load()});
  }
  Signal();
}

void TWebBridgeTransport::Signal() {
  {
    std::lock_guard<std::mutex> guard(Net.Lock());
    WakeSignalled = true;
  }
  WakeEvent.notify_one();
}

void TWebBridgeTransport::StopSender() {
  if (!PostThread.joinable())
    return;
  StopPosting = true;
  Signal();
  PostThread.join();
}

void TWebBridgeTransport::Unblock() {
  Aborted = true;
  if (StreamRequest)
    curl_multi_wakeup(StreamRequest);
}

void TWebBridgeTransport::Release() {
  if (StreamRequest) {
    curl_multi_cleanup(StreamRequest);
    StreamRequest = nullptr;
  }
}

void TWebBridgeTransport::PostThreadMain() {
  while (!StopPosting.load()) {
    {
      std::unique_lock<std::mutex> lock(Net.Lock());
      WakeEvent.wait_for(lock, SenderWakeInterval, [this] { return WakeSignalled; });
      WakeSignalled = false;
    }
    FlushOutgoing();
  }
  FlushOutgoing();
  if (PostConnection) {
    curl_easy_cleanup(PostConnection);
    PostConnection = nullptr;
  }
}

void TWebBridgeTransport::FlushOutgoing() {
  for (;;) {
    TOutgoingLine next;
    std::string id;
    {
      std::lock_guard<std::mutex> guard(Net.Lock());
      if (SessionId.empty() || Outgoing.empty())
        return;
      next = std::move(Outgoing.front());
      Outgoing.pop_front();
      id = SessionId;
    }
    const std::string error = PostLine(next.Text, next.ElapsedMs, id);
    if (!error.empty() && !Net.Closing())
      Net.PushItem(nkError, "sending: " + error);
  }
}

std::string TWebBridgeTransport::PostLine(const std::string &line, int64_t elapsedMs,
                                          const std::string &id) {
  if (Parts.Port == 0)
    return HttpErrorText(CURLE_COULDNT_CONNECT);
  if (!PostConnection) {
    PostConnection = NewHandle();
    if (!PostConnection)
      return HttpErrorText(CURLE_OUT_OF_MEMORY);
    curl_easy_setopt(PostConnection, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(PostConnection, CURLOPT_LOW_SPEED_TIME, PostIdleLimitS);
    curl_easy_setopt(PostConnection, CURLOPT_TIMEOUT_MS, PostTotalLimitMs);
    curl_easy_setopt(PostConnection, CURLOPT_WRITEFUNCTION, IgnoreBody);
  }
  const std::string url = Origin() + PostTarget(Parts.BasePath, id, elapsedMs);
  curl_slist *headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: text/plain; charset=utf-8");
  // Without this curl may wait for a "100 Continue" before sending the body.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(PostConnection, CURLOPT_URL, url.c_str());
  curl_easy_setopt(PostConnection, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(PostConnection, CURLOPT_POSTFIELDSIZE, long(line.size()));
  curl_easy_setopt(PostConnection, CURLOPT_COPYPOSTFIELDS, line.c_str());
  const CURLcode result = curl_easy_perform(PostConnection);
  curl_easy_setopt(PostConnection, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  if (result != CURLE_OK)
    return FailureText(PostConnection, result);
  long status = 0;
  curl_easy_getinfo(PostConnection, CURLINFO_RESPONSE_CODE, &status);
  if (status == 404)
    return "the server does not know this connection any more";
  if (status != 200)
    return "HTTP " + std::to_string(status);
  return {};
}
