/*
 * Runs a fake one-client chess server on a loopback port, driven by a background thread. Serve
 * polls a wake pipe, the listening socket and the client. Accept resets per-connection state and
 * sends the greeting; ReadClient splits incoming bytes into Backlog lines; HandleLine decodes
 * timeseal frames, sorts them into ping answers, hellos or commands, and replies from the script
 * or from AutoReply. All shared state sits under Mutex. Test threads block on Changed, and setters
 * call Wake so the poll sees their change. WriteLocked is the single sending path: it counts pings
 * and notes the prompt.
 */
#include "demo/fakefics.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fakefics {

namespace {

// The servers' key, written out here on its own so that a wrong key in the
// client shows as frames that do not decode.
const char ServerKey[] = "Timestamp (FICS) v1.0 - programmed by Henrik Gram.";
// Length without the terminating NUL; decoding cycles through the key by byte index.
constexpr size_t ServerKeyLength = sizeof ServerKey - 1;

// The pause between writes in SendInPieces.
constexpr int PiecePauseMs = 15;

auto Deadline(int64_t timeoutMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// A framed line with either prefix is the timeseal hello, not a command.
bool IsHello(std::string_view text) {
  return text.rfind("TIMESTAMP|", 0) == 0 || text.rfind("TIMESEAL2|", 0) == 0;
}

} // namespace

// A frame needs at least one 12-byte block plus the closing byte 128. Each byte is shifted by 32
// and XORed with the key, and must then have its high bit set, which is stripped. After that,
// bytes 0/11, 2/9 and 4/7 of every block are swapped back.
std::optional<TReceivedLine> DecodeTimesealFrame(std::string_view frame) {
  if (frame.size() < 13 || static_cast<unsigned char>(frame.back()) != 128)
    return std::nullopt;
  std::string plain(frame.substr(0, frame.size() - 1));
  if (plain.size() % 12 != 0)
    return std::nullopt;
  for (size_t i = 0; i < plain.size(); ++i) {
    unsigned value = (static_cast<unsigned char>(plain[i]) + 32u) & 0xFFu;
    value ^= static_cast<unsigned char>(ServerKey[i % ServerKeyLength]);
    if ((value & 0x80u) == 0)
      return std::nullopt;
    plain[i] = static_cast<char>(value & 0x7Fu);
  }
  for (size_t block = 0; block < plain.size(); block += 12) {
    std::swap(plain[block], plain[block + 11]);
    std::swap(plain[block + 2], plain[block + 9]);
    std::swap(plain[block + 4], plain[block + 7]);
  }
  // The stamp is 1 to 7 digits between bytes 0x18 and 0x19, and the text before 0x18 is the line.
  // Example: "ls", 0x18, "1234", 0x19, "1111" fills one 12-byte block and gives Text "ls", Stamp
  // 1234.
  const size_t open = plain.find('\x18');
  const size_t close = plain.find('\x19', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos || close == open + 1 ||
      close - open - 1 > 7)
    return std::nullopt;
  int64_t stamp = 0;
  for (size_t i = open + 1; i < close; ++i) {
    if (plain[i] < '0' || plain[i] > '9')
      return std::nullopt;
    stamp = stamp * 10 + (plain[i] - '0');
  }
  const std::string padding = plain.substr(close + 1);
  // Padding is fewer than 12 '1' bytes, just enough to fill the last block.
  if (padding.size() >= 12 || padding.find_first_not_of('1') != std::string::npos)
    return std::nullopt;
  return TReceivedLine{plain.substr(0, open), true, stamp};
}

// Binding port 0 lets the kernel choose a free port. The port is read back and the socket closed
// without listening, so connecting there is refused.
uint16_t UnusedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
    throw std::runtime_error("cannot find a free loopback port");
  ::close(fd);
  return ntohs(address.sin_port);
}

// Tokens follow "<12>", separated by spaces. Castling becomes four 0/1 tokens in bit order 1, 2,
// 4, 8. OldServer leaves off the last two tokens.
std::string TBoardLine::ToLine() const {
  std::string line = "<12>";
  auto add = [&line](std::string_view token) {
    line += ' ';
    line += token;
  };
  for (const std::string &rank : Ranks)
    add(rank);
  add(std::string(1, ToMove));
  add(std::to_string(DoublePawn));
  for (int bit : {1, 2, 4, 8})
    add((Castling & bit) ? "1" : "0");
  add(std::to_string(Irreversible));
  add(std::to_string(GameNo));
  add(White);
  add(Black);
  add(std::to_string(Relation));
  add(std::to_string(InitialMinutes));
  add(std::to_string(IncrementSeconds));
  add("39");
  add("39");
  add(std::to_string(WhiteMs));
  add(std::to_string(BlackMs));
  add(std::to_string(MoveNo));
  add(VerboseMove);
  add(TimeTaken);
  add(PrettyMove);
  add(Flip ? "1" : "0");
  if (!OldServer) {
    add(ClockTicking ? "1" : "0");
    add(std::to_string(Lag));
  }
  return line;
}

// The thread starts only once the socket listens and the wake pipe exists; any failure before that
// throws.
TFakeFicsServer::TFakeFicsServer() {
  ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (ListenFd < 0 || ::bind(ListenFd, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
      ::listen(ListenFd, 8) != 0 ||
      ::getsockname(ListenFd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
      ::pipe2(WakePipe, O_CLOEXEC) != 0)
    throw std::runtime_error("the fake server cannot listen on 127.0.0.1");
  ListenPort = ntohs(address.sin_port);
  Thread = std::thread(&TFakeFicsServer::Serve, this);
}

// Stopping is set under the lock before the wake-up, so Serve's next check returns and join cannot
// hang in poll.
TFakeFicsServer::~TFakeFicsServer() {
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Stopping = true;
  }
  Wake();
  Thread.join();
  if (ClientFd >= 0)
    ::close(ClientFd);
  ::close(ListenFd);
  ::close(WakePipe[0]);
  ::close(WakePipe[1]);
}

// One byte is enough to make the poll in Serve return.
void TFakeFicsServer::Wake() {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(WakePipe[1], &byte, 1);
}

void TFakeFicsServer::Serve() {
  for (;;) {
    // The client slot stays -1, which poll ignores, when there is no client or the server is
    // stalled. Unread bytes then wait in the kernel.
    pollfd watched[3] = {{WakePipe[0], POLLIN, 0}, {ListenFd, POLLIN, 0}, {-1, POLLIN, 0}};
    {
      std::lock_guard<std::mutex> guard(Mutex);
      if (Stopping)
        return;
      if (ClientFd >= 0 && !Stalled)
        watched[2].fd = ClientFd;
    }
    int waitMs = -1;
    {
      std::lock_guard<std::mutex> guard(Mutex);
      // Only original mode with queued lines polls with a timeout. A timeout handles one queued
      // line, like the original server's heartbeat pass.
      if (Original && !Backlog.empty() && !Stalled)
        waitMs = int(HeartbeatMs);
    }
    const int ready = ::poll(watched, 3, waitMs);
    // EINTR just loops; any other poll error ends the thread.
    if (ready < 0 && errno != EINTR)
      return;
    if (ready == 0) {
      HandleNextLine();
      continue;
    }
    // Draining keeps the pipe from staying readable and spinning the loop.
    if (watched[0].revents & POLLIN) {
      char drain[64];
      [[maybe_unused]] ssize_t got = ::read(WakePipe[0], drain, sizeof drain);
    }
    // Read before accepting: a new client replaces the one that was polled.
    if (watched[2].fd >= 0 && watched[2].revents)
      ReadClient();
    if (watched[1].revents & POLLIN)
      Accept();
  }
}

// TCP_NODELAY sends small writes such as prompts and pings at once. A new client closes the old
// descriptor and resets every per-connection field, while History and Faults persist.
void TFakeFicsServer::Accept() {
  const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0)
    return;
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::lock_guard<std::mutex> guard(Mutex);
  if (ClientFd >= 0)
    ::close(ClientFd);
  ClientFd = fd;
  ClientOpen = true;
  ++ConnectionCount;
  Inbox.clear();
  Hello.reset();
  CommandsThisConnection = 0;
  PromptSent = false;
  Backlog.clear();
  SentTail.clear();
  PingsOutstanding = 0;
  PingAnswerCount = 0;
  if (!Greeting.empty())
    WriteLocked(Greeting);
  Changed.notify_all();
}

void TFakeFicsServer::ReadClient() {
  char buffer[4096];
  int fd;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    fd = ClientFd;
  }
  if (fd < 0)
    return;
  // MSG_DONTWAIT keeps a spurious readiness from blocking the loop. End of stream or a hard error
  // closes the client and wakes WaitForClientGone.
  const ssize_t received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (received <= 0) {
    if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
      return;
    std::lock_guard<std::mutex> guard(Mutex);
    ::close(ClientFd);
    ClientFd = -1;
    ClientOpen = false;
    Changed.notify_all();
    return;
  }
  std::string chunk(buffer, static_cast<size_t>(received));
  bool onePerPass;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Inbox += chunk;
    size_t feed;
    // Only complete lines reach Backlog; a partial line stays in Inbox until its line feed
    // arrives.
    while ((feed = Inbox.find('\n')) != std::string::npos) {
      Backlog.push_back(Inbox.substr(0, feed));
      Inbox.erase(0, feed + 1);
    }
    onePerPass = Original;
  }
  // The original server's loop reads one line for each wake-up; the rest
  // waits for new bytes or the heartbeat.
  do
    HandleNextLine();
  // The check takes the lock itself, because HandleNextLine releases it between lines.
  while (!onePerPass && [this] {
    std::lock_guard<std::mutex> guard(Mutex);
    return !Backlog.empty();
  }());
}

// The line is taken out under the lock and handled after release, since HandleLine takes the lock
// itself.
void TFakeFicsServer::HandleNextLine() {
  std::string raw;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    if (Backlog.empty())
      return;
    raw = std::move(Backlog.front());
    Backlog.pop_front();
  }
  HandleLine(std::move(raw));
}

void TFakeFicsServer::HandleLine(std::string raw) {
  TReceivedLine line;
  bool decode;
  {
    std::lock_guard<std::mutex> guard(Mutex);
    decode = DecodeTimeseal;
  }
  // Only a line ending in byte 128 is treated as a frame. An undecodable frame is recorded as a
  // fault and dropped. Plain lines lose every CR, so LF and CR LF endings give the same text.
  if (decode && !raw.empty() && static_cast<unsigned char>(raw.back()) == 128) {
    std::optional<TReceivedLine> decoded = DecodeTimesealFrame(raw);
    std::lock_guard<std::mutex> guard(Mutex);
    if (!decoded) {
      Faults.push_back("undecodable timeseal frame of " + std::to_string(raw.size()) + " bytes");
      Changed.notify_all();
      return;
    }
    line = *decoded;
  } else {
    std::erase(raw, '\r');
    line.Text = raw;
  }

  std::lock_guard<std::mutex> guard(Mutex);
  // A framed "\x02" "9" is a ping answer. One without an outstanding ping is a fault, yet it is
  // counted either way.
  if (line.Framed && line.Text == "\x02"
                                  "9") {
    if (PingsOutstanding == 0)
      Faults.push_back("ping answer without a ping");
    else
      --PingsOutstanding;
    ++PingAnswerCount;
  } else if (line.Framed && IsHello(line.Text)) {
    if (Hello || CommandsThisConnection > 0)
      Faults.push_back("timeseal hello not first: " + line.Text);
    Hello = line;
  } else {
    Lines.push_back(line);
    History.push_back(line);
    ++CommandsThisConnection;
    // Every scripted reply registered for the command is sent, since the multimap keeps
    // duplicates. Only unscripted commands fall through to AutoReply.
    auto [first, last] = Replies.equal_range(line.Text);
    for (auto reply = first; reply != last; ++reply)
      WriteLocked(reply->second);
    if (first == last)
      AutoReply(line);
  }
  Changed.notify_all();
}

// Before the prompt has gone out, nothing is answered, except that the original server rejects a
// login name containing non-letters. Example: "guest1" is rejected, while an empty line passes,
// because all_of is true for empty text.
void TFakeFicsServer::AutoReply(const TReceivedLine &line) {
  if (!PromptSent) {
    const bool letters = std::all_of(line.Text.begin(), line.Text.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (Original && !letters)
      WriteLocked("Sorry, names can only consist of lower and upper case letters.  Try again." +
                  LineEnd + "login: ");
    return;
  }
  // Once logged in, every unscripted command gets the prompt; "iset ms 1" is first acknowledged in
  // the mode's wording.
  if (line.Text == "iset ms 1")
    WriteLocked((Original ? "com_iset: ms 1" : "ms set.") + LineEnd + "fics% ");
  else
    WriteLocked("fics% ");
}

// The caller holds Mutex. Any write containing "fics% " marks the connection as logged in for
// AutoReply.
bool TFakeFicsServer::WriteLocked(std::string_view bytes) {
  if (ClientFd < 0 || !ClientOpen)
    return false;
  if (bytes.find("fics% ") != std::string_view::npos)
    PromptSent = true;
  // Every ping in the stream, also one spread over two writes, wants an answer.
  const std::string_view ping("[G]\0", 4);
  // The last 3 bytes sent are prepended, so a 4-byte ping split across writes is found. Keeping
  // only 3 means a ping wholly inside the previous write is not counted twice. Example: "[G" then
  // "]\0" counts one ping.
  std::string seen = SentTail + std::string(bytes);
  for (size_t at = seen.find(ping); at != std::string::npos; at = seen.find(ping, at + 1))
    ++PingsOutstanding;
  SentTail = seen.substr(seen.size() > 3 ? seen.size() - 3 : 0);
  size_t done = 0;
  // Partial sends are retried. MSG_NOSIGNAL turns a closed peer into a false result instead of
  // SIGPIPE.
  while (done < bytes.size()) {
    const ssize_t sent = ::send(ClientFd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// Predicate waits ride out spurious wake-ups and return false when the deadline passes first.
bool TFakeFicsServer::WaitForConnections(int count, int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex);
  return Changed.wait_until(lock, Deadline(timeoutMs), [&] { return ConnectionCount >= count; });
}

bool TFakeFicsServer::WaitForClientGone(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex);
  return Changed.wait_until(lock, Deadline(timeoutMs), [&] { return !ClientOpen; });
}

int TFakeFicsServer::Connections() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return ConnectionCount;
}

// shutdown keeps the descriptor owned until Accept or the destructor closes it. The serve thread
// then reads end of stream.
void TFakeFicsServer::Drop() {
  std::lock_guard<std::mutex> guard(Mutex);
  if (ClientFd >= 0)
    ::shutdown(ClientFd, SHUT_RDWR);
  ClientOpen = false;
  Changed.notify_all();
}

// The wake-up makes Serve rebuild its poll set with or without the client.
void TFakeFicsServer::Stall(bool stalled) {
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Stalled = stalled;
  }
  Wake();
}

bool TFakeFicsServer::SendRaw(std::string_view bytes) {
  std::lock_guard<std::mutex> guard(Mutex);
  return WriteLocked(bytes);
}

bool TFakeFicsServer::SendLine(std::string_view text) {
  std::lock_guard<std::mutex> guard(Mutex);
  return WriteLocked(std::string(text) + LineEnd);
}

void TFakeFicsServer::SetLineEnd(std::string lineEnd) {
  std::lock_guard<std::mutex> guard(Mutex);
  LineEnd = std::move(lineEnd);
}

bool TFakeFicsServer::SendPasswordPrompt() {
  return SendRaw("\xff\xfb\x01password: ");
}

bool TFakeFicsServer::SendSessionStart(std::string_view handle) {
  return SendRaw("\xff\xfc\x01") &&
         SendLine("**** Starting FICS session as " + std::string(handle) + " ****");
}

// There is no pause before the first piece, and sending stops at the first failed piece.
bool TFakeFicsServer::SendInPieces(const std::vector<std::string> &pieces) {
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(PiecePauseMs));
    if (!SendRaw(pieces[i]))
      return false;
  }
  return true;
}

bool TFakeFicsServer::SendPing() {
  std::lock_guard<std::mutex> guard(Mutex);
  return WriteLocked(std::string_view("[G]\0", 4));
}

// Lines are consumed in arrival order; History keeps its own copy.
std::optional<TReceivedLine> TFakeFicsServer::NextLine(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex);
  if (!Changed.wait_until(lock, Deadline(timeoutMs), [&] { return !Lines.empty(); }))
    return std::nullopt;
  TReceivedLine line = Lines.front();
  Lines.pop_front();
  return line;
}

bool TFakeFicsServer::Expect(std::string_view text, int64_t timeoutMs) {
  const std::optional<TReceivedLine> line = NextLine(timeoutMs);
  return line && line->Text == text;
}

// On timeout it returns whatever Hello holds, which may be empty.
std::optional<TReceivedLine> TFakeFicsServer::WaitForHello(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex);
  Changed.wait_until(lock, Deadline(timeoutMs), [&] { return Hello.has_value(); });
  return Hello;
}

bool TFakeFicsServer::WaitForPingAnswers(int count, int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(Mutex);
  return Changed.wait_until(lock, Deadline(timeoutMs), [&] { return PingAnswerCount >= count; });
}

int TFakeFicsServer::PingAnswers() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return PingAnswerCount;
}

std::vector<TReceivedLine> TFakeFicsServer::Received() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return History;
}

std::vector<std::string> TFakeFicsServer::Problems() const {
  std::lock_guard<std::mutex> guard(Mutex);
  return Faults;
}

void TFakeFicsServer::Reply(const std::string &command, std::string bytes) {
  std::lock_guard<std::mutex> guard(Mutex);
  Replies.emplace(command, std::move(bytes));
}

void TFakeFicsServer::SetGreeting(std::string bytes) {
  std::lock_guard<std::mutex> guard(Mutex);
  Greeting = std::move(bytes);
}

// Original is read once here, so SetOriginalServer must come first. FICS proper names a guest with
// "(U)" and starts the session with a line of its own; the original server does neither.
void TFakeFicsServer::ScriptLogin(const std::string &handle, const std::string &password) {
  const std::string end = LineEnd;
  SetGreeting("\xff\xfc\x01Welcome to the fake FICS" + end + end + "login: ");
  if (Original) {
    if (password.empty()) {
      Reply("guest", "Press return to enter the FICS as \"" + handle + "\":");
      Reply("", "\xff\xfc\x01" + end + "fics% ");
    } else {
      Reply(handle, "\xff\xfb\x01password: ");
      Reply(password, "\xff\xfc\x01" + end + "Welcome, " + handle + "." + end + "fics% ");
    }
    return;
  }
  const std::string start = "\xff\xfc\x01" + end + "**** Starting FICS session as ";
  if (password.empty()) {
    Reply("guest", "Press return to enter the server as \"" + handle + "\":" + end);
    Reply("", start + handle + "(U) ****" + end + "fics% ");
  } else {
    Reply(handle, "\xff\xfb\x01password: ");
    Reply(password, start + handle + " ****" + end + "fics% ");
  }
}

// The wake-up makes Serve recompute its poll timeout.
void TFakeFicsServer::SetOriginalServer(bool on, int64_t heartbeatMs) {
  {
    std::lock_guard<std::mutex> guard(Mutex);
    Original = on;
    HeartbeatMs = heartbeatMs;
  }
  Wake();
}

// The flag is read for each line in HandleLine, so it applies from the next line on.
void TFakeFicsServer::SetTimesealDecoding(bool on) {
  std::lock_guard<std::mutex> guard(Mutex);
  DecodeTimeseal = on;
}

} // namespace fakefics
