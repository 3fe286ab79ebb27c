/*
 * Drives a web bridge through libcurl's multi interface without ever blocking: one long GET reads
 * the server's output as an event stream, and each outgoing line becomes a POST on one reused easy
 * handle. Curl names the sockets and timer it wants through OnSocket and OnTimer, which record
 * them in TCurlState. Drive polls those sockets with zero timeout and hands readiness back to
 * curl, then Progress collects finished transfers and starts the next queued post. Posts wait for
 * the stream's "id" event; the end of the stream ends the transport, while a failed post only
 * reports an error.
 */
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
#include <map>
#include <poll.h>
#include <vector>

namespace {

// Only the connect limit is handed to curl for every handle; the stream gets no curl timeout and
// is ended by Pump after StreamIdleLimitMs without bytes, while posts use curl's low-speed and
// total limits.
constexpr long ConnectLimitMs = 15000;
constexpr int64_t StreamIdleLimitMs = 60000;
constexpr long PostIdleLimitS = 15;
constexpr long PostTotalLimitMs = 60000;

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

// A null result from SlistAppend leaves list as it was built so far, so a line that could not be
// added is skipped rather than losing the earlier ones.
TCurlList HeaderList(std::initializer_list<const char *> lines) {
  curl_slist *list = nullptr;
  for (const char *line : lines)
    if (curl_slist *longer = Curl().SlistAppend(list, line))
      list = longer;
  return TCurlList(list);
}

// Accepts only one to five ASCII digits; anything else, or a value above 65535 such as "70000",
// gives 0, which StartStream turns into a connect failure.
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

// Returning the full count tells curl every byte was taken; the post's answer body is not used.
size_t IgnoreBody(char *, size_t size, size_t count, void *) {
  return size * count;
}

// curl's timer runs on real time, whatever clock the program reads.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Everything the stream request needs in its callbacks.
struct TStreamCallbacks {
  TIcsNet *Net = nullptr;
  TEventStreamParser Parser;
  TEventStreamSink *Sink = nullptr;
  CURL *Request = nullptr;
  // Set once the final 200 status is seen; body bytes that arrive before that are dropped.
  bool HeadersDone = false;
  // A final status other than 200, kept so StreamDone can name it instead of curl's write error.
  long RefusedStatus = 0;
  // TickMs of the last header or body byte; Pump and AddWakes measure the idle limit from it.
  int64_t LastReceived = 0;
};

size_t StreamHeader(char *bytes, size_t size, size_t count, void *user) {
  auto &state = *static_cast<TStreamCallbacks *>(user);
  const size_t length = size * count;
  // Curl calls this once per header line; an empty, CRLF or LF line ends a header block, so only
  // then is the status read.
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
    // Returning fewer bytes than given makes curl abort the transfer; RefusedStatus lets
    // StreamDone report the status rather than that abort.
    return 0;
  }
  state.HeadersDone = true;
  // The connection is reported as up only here, so an interim answer never counts as connected.
  state.Net->PushItem(nkConnected);
  return length;
}

size_t StreamBody(char *bytes, size_t size, size_t count, void *user) {
  auto &state = *static_cast<TStreamCallbacks *>(user);
  const size_t length = size * count;
  state.LastReceived = TickMs();
  // Ignored bytes still refreshed LastReceived above, so they count as activity for the idle
  // limit.
  if (!state.HeadersDone)
    return length;
  state.Parser.Feed(std::string_view(bytes, length), *state.Sink);
  return length;
}

// Gives an empty handle when EasyInit fails, and callers check for that; NOSIGNAL keeps curl from
// using signals for its timeouts, and VERIFYHOST 2 requires the certificate to match the host
// name.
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

// Declared in the order that lets curl tell about closed sockets while the
// multi handle is cleaned up, after the transfers are gone.
struct TWebBridgeTransport::TCurlState {
  std::map<curl_socket_t, int> Sockets; // what curl watches: CURL_POLL_IN, _OUT or _INOUT
  int64_t TimerDue = -1;                // RealMs(); -1: no timer
  TCurlMulti Multi{Curl().MultiInit()};
  TCurlEasy Stream;
  TCurlList StreamHeaders;
  TStreamCallbacks StreamState;
  TCurlEasy Post; // reused by every post, so they share one kept connection
  TCurlList PostHeaders;
  bool PostRunning = false;

  // Curl calls this whenever it wants a socket watched differently; CURL_POLL_REMOVE drops the
  // entry so Drive and AddWakes stop watching that socket.
  static int OnSocket(CURL *, curl_socket_t socket, int what, void *self, void *) {
    auto &state = *static_cast<TCurlState *>(self);
    if (what == CURL_POLL_REMOVE)
      state.Sockets.erase(socket);
    else
      state.Sockets[socket] = what;
    return 0;
  }
  // A negative timeout means curl wants no timer; otherwise TimerDue becomes an absolute RealMs
  // time, e.g. a timeout of 0 makes it due at the next Drive.
  static int OnTimer(CURLM *, long timeoutMs, void *self) {
    static_cast<TCurlState *>(self)->TimerDue = timeoutMs < 0 ? -1 : RealMs() + timeoutMs;
    return 0;
  }
  // The running count is not used; finished transfers are found later by TakeFinished.
  void Act(curl_socket_t socket, int mask) {
    int running = 0;
    Curl().MultiSocketAction(Multi.get(), socket, mask, &running);
  }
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

// Fields are split on spaces, and runs of spaces make no empty fields; field 0 is "<12>", so index
// 19 is the twentieth field, which must be exactly "1".
bool IsMyTurnLine(std::string_view data) {
  if (data.substr(0, 5) != "<12> ")
    return false;
  int index = 0;
  size_t at = 0;
  while (at < data.size()) {
    // When no space follows, find gives npos and min turns it into the end of the data.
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

// Unreserved bytes pass as they are and every other byte becomes %XX in upper-case hex, e.g. the
// id "a b&" becomes "a%20b%26". The elapsed time is clamped to the 32-bit range before it is
// written.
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

// TurnStart starts at construction, so lines sent before any my-turn board carry the time since
// the transport was made. A failure here only sets Ended; when curl cannot be loaded Transfers
// stays null, which the destructor, Send and AddWakes check.
TWebBridgeTransport::TWebBridgeTransport(TIcsNet &net, const std::string &url)
    : Net(net), Parts(ParseBridgeUrl(url)), TurnStart(TickMs()) {
  std::string error;
  if (!LoadCurl(error)) {
    Fail(error);
    return;
  }
  if (const char *bundle = std::getenv(CaBundleVariable))
    CaBundle = bundle;
  Transfers = std::make_unique<TCurlState>();
  error = StartStream();
  if (!error.empty())
    Fail(error);
}

// Transfers still in the multi handle are detached before TCurlState's members are destroyed;
// Quiet keeps whatever fails from now on from being reported.
TWebBridgeTransport::~TWebBridgeTransport() {
  if (!Transfers)
    return;
  Quiet = true;
  if (Transfers->Stream)
    Curl().MultiRemoveHandle(Transfers->Multi.get(), Transfers->Stream.get());
  if (Transfers->PostRunning)
    Curl().MultiRemoveHandle(Transfers->Multi.get(), Transfers->Post.get());
}

std::string TWebBridgeTransport::Origin() const {
  return std::string(Parts.Secure ? "https://" : "http://") + Parts.Host + ":" +
         std::to_string(Parts.Port);
}

// Only the first failure is reported, and nothing once Quiet is set; an empty error ends the
// transport silently, as when the stream simply ends.
void TWebBridgeTransport::Fail(const std::string &error) {
  if (!Ended && !Quiet && !error.empty())
    Net.PushItem(nkError, error);
  Ended = true;
}

// Returns the error text instead of failing, so the constructor decides. The socket and timer
// callbacks are set before the first handle is added, so curl's first requests reach TCurlState;
// the timeout action then starts the transfer.
std::string TWebBridgeTransport::StartStream() {
  if (Parts.Port == 0)
    return HttpErrorText(CURLE_COULDNT_CONNECT);
  CURLM *multi = Transfers->Multi.get();
  Transfers->Stream = NewHandle(CaBundle);
  CURL *request = Transfers->Stream.get();
  if (!request || !multi)
    return HttpErrorText(CURLE_OUT_OF_MEMORY);
  Curl().MultiSetopt(multi, CURLMOPT_SOCKETFUNCTION, &TCurlState::OnSocket);
  Curl().MultiSetopt(multi, CURLMOPT_SOCKETDATA, Transfers.get());
  Curl().MultiSetopt(multi, CURLMOPT_TIMERFUNCTION, &TCurlState::OnTimer);
  Curl().MultiSetopt(multi, CURLMOPT_TIMERDATA, Transfers.get());

  TStreamCallbacks &state = Transfers->StreamState;
  state.Net = &Net;
  state.Sink = this;
  state.Request = request;
  state.LastReceived = TickMs();
  const std::string url = Origin() + Parts.BasePath + "/api/term";
  Transfers->StreamHeaders = HeaderList({"Accept: text/event-stream", "Cache-Control: no-cache"});
  Curl().EasySetopt(request, CURLOPT_URL, url.c_str());
  Curl().EasySetopt(request, CURLOPT_HTTPHEADER, Transfers->StreamHeaders.get());
  Curl().EasySetopt(request, CURLOPT_HEADERFUNCTION, StreamHeader);
  Curl().EasySetopt(request, CURLOPT_HEADERDATA, &state);
  Curl().EasySetopt(request, CURLOPT_WRITEFUNCTION, StreamBody);
  Curl().EasySetopt(request, CURLOPT_WRITEDATA, &state);
  Curl().MultiAddHandle(multi, request);
  Transfers->Act(CURL_SOCKET_TIMEOUT, 0);
  // No post can start yet without an id, but a transfer that already failed is collected here.
  Progress();
  return {};
}

bool TWebBridgeTransport::Pump() {
  if (!Ended)
    Drive();
  // Pump fails with a timeout text after more than 60 s without a header or body byte; the check
  // runs only while not Ended, because StreamDone resets the stream handle.
  if (!Ended && TickMs() - Transfers->StreamState.LastReceived > StreamIdleLimitMs)
    Fail(FailureText(Transfers->Stream.get(), CURLE_OPERATION_TIMEDOUT));
  return !Ended;
}

// The one request loop: tells curl which of its sockets are ready and
// whether its timer has run out, then takes the transfers that finished.
void TWebBridgeTransport::Drive() {
  std::vector<pollfd> watched;
  for (const auto &[socket, what] : Transfers->Sockets)
    watched.push_back(pollfd{
        socket,
        short(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0)), 0});
  // A zero timeout keeps Drive from ever waiting; the caller waits instead, on what AddWakes
  // names.
  if (!watched.empty() && ::poll(watched.data(), watched.size(), 0) > 0)
    for (const pollfd &socket : watched)
      if (socket.revents)
        Transfers->Act(socket.fd,
                       ((socket.revents & POLLIN) ? CURL_CSELECT_IN : 0) |
                           ((socket.revents & POLLOUT) ? CURL_CSELECT_OUT : 0) |
                           ((socket.revents & (POLLERR | POLLHUP)) ? CURL_CSELECT_ERR : 0));
  // TimerDue is cleared before acting, because curl may set a new timer through OnTimer inside
  // Act, and clearing it afterwards would lose that timer.
  if (Transfers->TimerDue >= 0 && RealMs() >= Transfers->TimerDue) {
    Transfers->TimerDue = -1;
    Transfers->Act(CURL_SOCKET_TIMEOUT, 0);
  }
  Progress();
}

// Takes what finished and starts the next post, which a finished one may
// have made possible.
void TWebBridgeTransport::Progress() {
  // After a post starts, the timeout action lets curl begin it at once; it may finish inside that
  // call, so the loop collects again and may start the next queued line.
  for (;;) {
    TakeFinished();
    if (Ended || !StartNextPost())
      return;
    Transfers->Act(CURL_SOCKET_TIMEOUT, 0);
  }
}

void TWebBridgeTransport::TakeFinished() {
  int left = 0;
  // Messages other than CURLMSG_DONE are skipped; each finished transfer is handed to the matching
  // Done method.
  while (CURLMsg *message = Curl().MultiInfoRead(Transfers->Multi.get(), &left)) {
    if (message->msg != CURLMSG_DONE)
      continue;
    const CURLcode result = message->data.result;
    if (message->easy_handle == Transfers->Stream.get())
      StreamDone(result);
    else
      PostDone(result);
  }
}

// A refused status wins over curl's result, which in that case is the abort caused by StreamHeader
// returning 0. A clean end leaves the error empty, so Fail ends the transport without a report.
void TWebBridgeTransport::StreamDone(int result) {
  CURL *request = Transfers->Stream.get();
  std::string error;
  if (Transfers->StreamState.RefusedStatus != 0)
    error = "the server answers HTTP " + std::to_string(Transfers->StreamState.RefusedStatus);
  else if (result != CURLE_OK)
    error = FailureText(request, CURLcode(result));
  Curl().MultiRemoveHandle(Transfers->Multi.get(), request);
  Transfers->Stream.reset();
  Fail(error);
}

// An "id" event names the connection that posts must use and can replace an earlier id. The turn
// check runs before the line is passed on, so a line sent in reply counts its time from this
// board. Data of "p" passes as is; any other event is a whole line and gets a newline.
void TWebBridgeTransport::DispatchEvent(std::string_view name, std::string_view data) {
  if (name == "id") {
    SessionId = data;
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
  // The elapsed time is fixed when the line is queued, not when it is posted.
  Outgoing.push_back({std::string(text), TickMs() - TurnStart});
  // Before the id arrives Progress starts nothing, and the line waits in Outgoing.
  if (Transfers && !Ended)
    Progress();
}

// True while a post runs or one could start; lines held back for a missing id do not count, so
// Close does not linger for them.
bool TWebBridgeTransport::Posting() const {
  return Transfers->PostRunning || (!SessionId.empty() && !Outgoing.empty());
}

bool TWebBridgeTransport::StartNextPost() {
  if (Transfers->PostRunning || SessionId.empty() || Outgoing.empty())
    return false;
  // The line is taken off the queue even when the handle cannot be made; it is then lost and the
  // transport ends.
  const TOutgoingLine next = std::move(Outgoing.front());
  Outgoing.pop_front();
  // These options are set only once, because the handle is reused; URL, headers and body are set
  // again for every post.
  if (!Transfers->Post) {
    Transfers->Post = NewHandle(CaBundle);
    CURL *post = Transfers->Post.get();
    if (!post) {
      Fail("sending: " + HttpErrorText(CURLE_OUT_OF_MEMORY));
      return false;
    }
    Curl().EasySetopt(post, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().EasySetopt(post, CURLOPT_LOW_SPEED_TIME, PostIdleLimitS);
    Curl().EasySetopt(post, CURLOPT_TIMEOUT_MS, PostTotalLimitMs);
    Curl().EasySetopt(post, CURLOPT_WRITEFUNCTION, IgnoreBody);
  }
  CURL *post = Transfers->Post.get();
  const std::string url = Origin() + PostTarget(Parts.BasePath, SessionId, next.ElapsedMs);
  // "Expect:" keeps curl from waiting for a "100 Continue" before the body.
  Transfers->PostHeaders = HeaderList({"Content-Type: text/plain; charset=utf-8", "Expect:"});
  Curl().EasySetopt(post, CURLOPT_URL, url.c_str());
  Curl().EasySetopt(post, CURLOPT_HTTPHEADER, Transfers->PostHeaders.get());
  Curl().EasySetopt(post, CURLOPT_POSTFIELDSIZE, long(next.Text.size()));
  // The size is set first, so the copy takes exactly that many bytes, and the text may go away
  // once this method returns.
  Curl().EasySetopt(post, CURLOPT_COPYPOSTFIELDS, next.Text.c_str());
  Curl().MultiAddHandle(Transfers->Multi.get(), post);
  Transfers->PostRunning = true;
  return true;
}

// The handle is kept after its removal, so the next post reuses it and its connection; a 404
// status gets its own text.
void TWebBridgeTransport::PostDone(int result) {
  CURL *post = Transfers->Post.get();
  Curl().MultiRemoveHandle(Transfers->Multi.get(), post);
  Transfers->PostRunning = false;
  std::string error;
  long status = 0;
  if (result != CURLE_OK) {
    error = FailureText(post, CURLcode(result));
  } else {
    Curl().EasyGetinfo(post, CURLINFO_RESPONSE_CODE, &status);
    if (status == 404)
      error = "the server does not know this connection any more";
    else if (status != 200)
      error = "HTTP " + std::to_string(status);
  }
  // A line that failed is not sent again; the stream goes on.
  if (!error.empty() && !Quiet)
    Net.PushItem(nkError, "sending: " + error);
}

// Waits at most LingerMs for posts, sleeping on the sockets and timer AddWakes names and then
// driving curl; e.g. with 300 ms left and a wake deadline 800 ms away it waits 300 ms. Afterwards
// Quiet and Ended keep later failures silent and make Pump return false.
void TWebBridgeTransport::Close() {
  const int64_t start = TickMs();
  while (Transfers && !Ended && Posting()) {
    const int64_t left = LingerMs - (TickMs() - start);
    if (left <= 0)
      break;
    TWakeSet wake;
    AddWakes(wake);
    const int64_t wait =
        wake.DeadlineMs < 0 ? left : std::clamp<int64_t>(wake.DeadlineMs - TickMs(), 0, left);
    WaitReady(wake.Descriptors, wake.Writable, wait);
    Drive();
  }
  Quiet = true;
  Ended = true;
}

void TWebBridgeTransport::AddWakes(TWakeSet &wake) const {
  if (Ended || !Transfers) {
    // A failure found outside Pump is reported by the next one.
    wake.Until(TickMs());
    return;
  }
  for (const auto &[socket, what] : Transfers->Sockets) {
    if (what & CURL_POLL_IN)
      wake.Watch(socket);
    if (what & CURL_POLL_OUT)
      wake.WatchWrite(socket);
  }
  if (Transfers->TimerDue >= 0)
    wake.Until(TickMs() + std::max<int64_t>(0, Transfers->TimerDue - RealMs()));
  // The +1 lands the wake just past the limit, because Pump fails only once more than
  // StreamIdleLimitMs has passed.
  wake.Until(Transfers->StreamState.LastReceived + StreamIdleLimitMs + 1);
}
