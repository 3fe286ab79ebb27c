#include "net/tcptransport.h"

#include "base/clock.h"
#include "net/connection.h"
#include "net/namelookup.h"
#include "net/timeseal.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t ReadChunk = 64 * 1024;
// What one Pump reads at most, so that a flood cannot hold the loop; the
// socket stays readable for the next one.
constexpr size_t ReadLimit = 1 << 20;

bool Ready(int fd, short events) {
  pollfd watched{fd, events, 0};
  return ::poll(&watched, 1, 0) > 0;
}

} // namespace

TTcpTransport::TTcpTransport(TIcsNet &net, std::string host, uint16_t port, TTimeseal timeseal)
    : Net(net), Host(std::move(host)), Port(port), Timeseal(timeseal),
      Deadline(TickMs() + ConnectTimeoutMs) {
  Addresses = NumericAddresses(Host, Port);
  if (Addresses) {
    NextAddress = Addresses.get();
    ConnectNext();
    return;
  }
  std::string error;
  Lookup = StartNameLookup(Host, Port, error);
  if (!Lookup)
    Fail("host name not found: " + Host + " (" + error + ")");
}

TTcpTransport::~TTcpTransport() {
  if (Socket >= 0)
    ::close(Socket);
}

std::string TTcpTransport::Where() const {
  return Host + ":" + std::to_string(Port);
}

// Reported at once; the next Pump or Close ends the connection, so every
// attempt ends in its nkError and nkClosed pair, in the order of the attempts.
bool TTcpTransport::Fail(const std::string &error) {
  if (State != tsEnded)
    Net.PushItem(nkError, error);
  State = tsEnded;
  Queue.clear();
  Unsent.clear();
  WaitingSince = -1;
  return false;
}

bool TTcpTransport::Pump() {
  switch (State) {
  case tsLookingUp:
    return LookupDone();
  case tsConnecting:
    return ConnectDone();
  case tsOpen:
    return Exchange();
  case tsEnded:
    break;
  }
  return false;
}

bool TTcpTransport::LookupDone() {
  if (!Lookup->Finished.load()) {
    if (TickMs() >= Deadline)
      return Fail("cannot connect to " + Where() + ": no answer (timeout)");
    return true;
  }
  const std::shared_ptr<TNameLookup> lookup = std::move(Lookup);
  if (lookup->Status != 0)
    return Fail("host name not found: " + Host + " (" + ::gai_strerror(lookup->Status) + ")");
  Addresses = lookup->Result;
  NextAddress = Addresses.get();
  return ConnectNext();
}

// Starts the connect to the next address; a refusal that comes at once
// moves on to the one after it.
bool TTcpTransport::ConnectNext() {
  while (NextAddress && TickMs() < Deadline) {
    const addrinfo *address = NextAddress;
    NextAddress = NextAddress->ai_next;
    // Non-blocking for good: neither the connect nor any read or write waits.
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address->ai_protocol);
    if (fd < 0) {
      LastError = std::strerror(errno);
      continue;
    }
    if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      Socket = fd;
      Opened();
      return true;
    }
    if (errno == EINPROGRESS) {
      Socket = fd;
      State = tsConnecting;
      return true;
    }
    LastError = std::strerror(errno);
    ::close(fd);
  }
  if (LastError.empty())
    LastError = "no answer (timeout)";
  return Fail("cannot connect to " + Where() + ": " + LastError);
}

bool TTcpTransport::ConnectDone() {
  if (!Ready(Socket, POLLOUT)) {
    if (TickMs() < Deadline)
      return true;
    LastError = "no answer (timeout)";
  } else {
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(Socket, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
      failure = errno;
    if (failure == 0) {
      Opened();
      return true;
    }
    LastError = std::strerror(failure);
  }
  ::close(Socket);
  Socket = -1;
  if (TickMs() >= Deadline)
    NextAddress = nullptr;
  return ConnectNext();
}

void TTcpTransport::Opened() {
  State = tsOpen;
  if (Timeseal != TTimeseal::None) {
    Queue.emplace_back(TimesealHello(Timeseal));
    WaitingSince = TickMs();
    Flush();
  }
  Net.PushItem(nkConnected);
}

// Queued bytes to the socket as far as it takes them, then what the socket
// has to the connection, until the stream ends or the server has taken
// nothing for too long.
bool TTcpTransport::Exchange() {
  if (Pending() && !Flush() && TickMs() - WaitingSince >= SendStallLimitMs)
    return Fail("the server has not taken what we sent for " +
                std::to_string(SendStallLimitMs / 1000) + " s");
  char buffer[ReadChunk];
  for (size_t taken = 0; taken < ReadLimit && State == tsOpen;) {
    const ssize_t received = ::recv(Socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received < 0 && errno == EINTR)
      continue;
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    if (received <= 0) {
      State = tsEnded;
      return false;
    }
    taken += size_t(received);
    Net.ProcessIncoming(std::string_view(buffer, static_cast<size_t>(received)));
  }
  return State == tsOpen;
}

void TTcpTransport::Send(std::string_view text) {
  if (State != tsOpen)
    return;
  Enqueue(text);
  Flush();
}

void TTcpTransport::AnswerPing() {
  if (State != tsOpen)
    return;
  Enqueue("\x02"
          "9");
  Flush();
}

void TTcpTransport::Enqueue(std::string_view text) {
  if (!Pending())
    WaitingSince = TickMs();
  Queue.emplace_back(text);
}

bool TTcpTransport::Flush() {
  for (;;) {
    if (Unsent.empty()) {
      if (Queue.empty()) {
        WaitingSince = -1;
        return true;
      }
      // Framed now, so the stamp tells when the line really went out.
      if (Timeseal != TTimeseal::None) {
        Unsent = TimesealEncode(Queue.front(), TimesealStamp());
      } else {
        Unsent = std::move(Queue.front());
        Unsent += '\n';
      }
      Queue.pop_front();
    }
    // MSG_NOSIGNAL: a server that has gone away must not end the program.
    const ssize_t sent = ::send(Socket, Unsent.data(), Unsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      Unsent.erase(0, static_cast<size_t>(sent));
      WaitingSince = TickMs();
      continue;
    }
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return false;
    // The connection is broken: the next read sees its end.
    Queue.clear();
    Unsent.clear();
    WaitingSince = -1;
    return true;
  }
}

void TTcpTransport::Close() {
  if (State == tsLookingUp || State == tsConnecting) {
    Fail("cannot connect to " + Where() + ": cancelled");
    return;
  }
  const int64_t start = TickMs();
  while (State == tsOpen && !Flush()) {
    const int64_t left = LingerMs - (TickMs() - start);
    if (left <= 0)
      break;
    WaitReady({}, {Socket}, left);
  }
  State = tsEnded;
}

void TTcpTransport::AddWakes(TWakeSet &wake) const {
  switch (State) {
  case tsLookingUp:
    wake.Watch(Lookup->Done.Descriptor());
    wake.Until(Deadline);
    break;
  case tsConnecting:
    wake.WatchWrite(Socket);
    wake.Until(Deadline);
    break;
  case tsOpen:
    wake.Watch(Socket);
    if (Pending()) {
      wake.WatchWrite(Socket);
      wake.Until(WaitingSince + SendStallLimitMs);
    }
    break;
  case tsEnded:
    // A failure found outside Pump is reported by the next one.
    wake.Until(TickMs());
    break;
  }
}
