#include "net/tcptransport.h"

#include "base/clock.h"
#include "net/connection.h"
#include "net/timeseal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// How long one wait for the connect lasts before the terminate request and
// the time-out are looked at again.
constexpr int ConnectPollSliceMs = 20;
// While bytes wait, the reader thread looks at the stall limit this often.
constexpr int64_t StallPollSliceMs = 250;
constexpr int64_t LingerSliceMs = 5;
constexpr size_t ReadChunk = 8192;

struct TAddressListFree {
  void operator()(addrinfo *list) const { ::freeaddrinfo(list); }
};
// The addresses a lookup found, freed with the list.
using TAddressList = std::unique_ptr<addrinfo, TAddressListFree>;

// One name lookup on a thread of its own, so that waiting for it can end at
// the deadline or on the terminate request. A lookup given up on finishes
// in the background and frees its result itself.
struct TLookup {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  int Status = 0;
  TAddressList Result;
};

TAddressList Resolve(const TIcsNet &net, const std::string &host, uint16_t port, int64_t deadline,
                     std::string &error) {
  const std::string service = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0)
    return TAddressList(found);

  auto lookup = std::make_shared<TLookup>();
  try {
    std::thread([lookup, host, service] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo *result = nullptr;
      const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
      std::lock_guard<std::mutex> guard(lookup->Mutex);
      lookup->Status = status;
      lookup->Result.reset(result);
      lookup->Finished = true;
      lookup->Done.notify_all();
    }).detach();
  } catch (const std::system_error &failure) {
    error = "host name not found: " + host + " (" + failure.what() + ")";
    return {};
  }

  std::unique_lock<std::mutex> lock(lookup->Mutex);
  while (!lookup->Finished) {
    if (net.TerminateRequested() || TickMs() >= deadline) {
      error = "cannot connect to " + host + ":" + service + ": " +
              (net.TerminateRequested() ? "cancelled" : "no answer (timeout)");
      return {};
    }
    lookup->Done.wait_for(lock, std::chrono::milliseconds(ConnectPollSliceMs));
  }
  if (lookup->Status != 0) {
    error = "host name not found: " + host + " (" + ::gai_strerror(lookup->Status) + ")";
    return {};
  }
  return std::move(lookup->Result);
}

} // namespace

TTcpTransport::TTcpTransport(TIcsNet &net, std::string host, uint16_t port, TTimeseal timeseal)
    : Net(net), Host(std::move(host)), Port(port), Timeseal(timeseal) {}

TTcpTransport::~TTcpTransport() {
  Release();
}

int TTcpTransport::OpenSocket(std::string &error) {
  const int64_t deadline = TickMs() + ConnectTimeoutMs;
  const std::string where = Host + ":" + std::to_string(Port);
  const TAddressList found = Resolve(Net, Host, Port, deadline, error);
  if (!found)
    return -1;
  error = "cannot connect to " + where;
  for (addrinfo *address = found.get(); address; address = address->ai_next) {
    // Non-blocking for good: neither the connect nor any write may wait.
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address->ai_protocol);
    if (fd < 0) {
      error = "cannot connect to " + where + ": " + std::strerror(errno);
      continue;
    }
    int failure = 0;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      failure = errno;
      if (failure == EINPROGRESS) {
        failure = ETIMEDOUT;
        while (!Net.TerminateRequested() && TickMs() < deadline) {
          pollfd waiting{fd, POLLOUT, 0};
          const int ready = ::poll(&waiting, 1, ConnectPollSliceMs);
          if (ready < 0 && errno != EINTR) {
            failure = errno;
            break;
          }
          if (ready > 0) {
            socklen_t size = sizeof failure;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
              failure = errno;
            break;
          }
        }
      }
    }
    if (failure == 0)
      return fd;
    ::close(fd);
    if (Net.TerminateRequested())
      error = "cannot connect to " + where + ": cancelled";
    else if (failure == ETIMEDOUT)
      error = "cannot connect to " + where + ": no answer (timeout)";
    else
      error = "cannot connect to " + where + ": " + std::strerror(failure);
    if (Net.TerminateRequested() || TickMs() >= deadline)
      break;
  }
  return -1;
}

void TTcpTransport::Run() {
  std::string error;
  const int fd = OpenSocket(error);
  if (fd < 0) {
    // Reported even when Disconnect broke the attempt off: every attempt
    // ends in its nkError and nkClosed pair.
    Net.PushItem(nkError, error);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(NetLock(Net));
    // Disconnect may have looked for the socket before it existed: then it is
    // up to this thread not to start a read that nothing would end.
    if (Net.TerminateRequested()) {
      ::close(fd);
      return;
    }
    Socket = fd;
    // Under the same lock as the publication: no line can go out before it.
    if (Timeseal != TTimeseal::None) {
      Queue.emplace_back(TimesealHello(Timeseal));
      WaitingSince = TickMs();
      FlushLocked();
    }
  }
  Net.PushItem(nkConnected);
  Exchange(fd);
  std::lock_guard<std::mutex> guard(NetLock(Net));
  // Nothing writes what is still queued any more.
  ReaderEnded = true;
  Queue.clear();
  Unsent.clear();
  WaitingSince = -1;
}

// The reader thread's loop: received bytes to the connection, queued bytes
// to the socket whenever it takes them, until the stream ends, the server
// stops taking bytes for too long, or Disconnect asks to stop.
void TTcpTransport::Exchange(int fd) {
  char buffer[ReadChunk];
  for (;;) {
    bool pending;
    int64_t waitingSince;
    {
      std::lock_guard<std::mutex> guard(NetLock(Net));
      pending = PendingLocked();
      waitingSince = WaitingSince;
    }
    int timeoutMs = -1;
    if (pending) {
      const int64_t left = SendStallLimitMs - (TickMs() - waitingSince);
      if (left <= 0) {
        Net.PushItem(nkError, "the server has not taken what we sent for " +
                                  std::to_string(SendStallLimitMs / 1000) + " s");
        return;
      }
      timeoutMs = int(std::min(left, StallPollSliceMs));
    }
    if (const int64_t due = Net.UnhurriedWakeDueMs(); due >= 0) {
      const int untilDue = int(std::clamp<int64_t>(due - TickMs(), 0, StallPollSliceMs));
      timeoutMs = timeoutMs < 0 ? untilDue : std::min(timeoutMs, untilDue);
    }
    pollfd watched[2] = {{fd, short(POLLIN | (pending ? POLLOUT : 0)), 0},
                         {WriterWake.Descriptor(), POLLIN, 0}};
    if (::poll(watched, 2, timeoutMs) < 0 && errno != EINTR)
      return;
    Net.WakeIfDue();
    if (watched[1].revents)
      WriterWake.Clear();
    if (Net.TerminateRequested())
      return;
    if (watched[0].revents & POLLOUT) {
      std::lock_guard<std::mutex> guard(NetLock(Net));
      FlushLocked();
    }
    if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR)))
      continue;
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
      continue;
    if (received <= 0)
      return;
    Net.ProcessIncoming(std::string_view(buffer, static_cast<size_t>(received)));
    if (Net.TerminateRequested())
      return;
    if (Net.MayRest())
      RestWhileUnhurried();
  }
}

// A busy lobby sends a seek line every few tens of milliseconds, and waking
// for each costs the reader more than reading them: it lets them gather in
// the socket and takes them in one read. A line sent, or Disconnect, ends the
// rest, so no answer is held by it.
void TTcpTransport::RestWhileUnhurried() {
  {
    std::lock_guard<std::mutex> guard(NetLock(Net));
    if (PendingLocked())
      return;
    Resting = true;
  }
  pollfd wake{WriterWake.Descriptor(), POLLIN, 0};
  ::poll(&wake, 1, int(UnhurriedReadRestMs));
  std::lock_guard<std::mutex> guard(NetLock(Net));
  Resting = false;
}

void TTcpTransport::Send(std::string_view text) {
  bool wakeReader;
  {
    std::lock_guard<std::mutex> guard(NetLock(Net));
    if (Socket < 0 || ReaderEnded)
      return;
    QueueLocked(text);
    // The reader writes what the socket did not take, and a resting reader
    // would hold the answer back.
    wakeReader = !FlushLocked() || Resting;
  }
  if (wakeReader)
    WriterWake.Signal();
}

void TTcpTransport::AnswerPing() {
  // On the reader thread, which watches the socket itself for what is left.
  std::lock_guard<std::mutex> guard(NetLock(Net));
  if (Socket < 0 || ReaderEnded)
    return;
  QueueLocked("\x02"
              "9");
  FlushLocked();
}

void TTcpTransport::QueueLocked(std::string_view text) {
  if (!PendingLocked())
    WaitingSince = TickMs();
  Queue.emplace_back(text);
}

bool TTcpTransport::FlushLocked() {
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
    // The connection is broken: the reader sees its end and reports it.
    Queue.clear();
    Unsent.clear();
    WaitingSince = -1;
    return true;
  }
}

void TTcpTransport::StopSender() {
  const int64_t start = TickMs();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(NetLock(Net));
      if (Socket < 0 || ReaderEnded || !PendingLocked())
        return;
    }
    if (TickMs() - start >= LingerMs)
      return;
    SleepMs(LingerSliceMs);
  }
}

void TTcpTransport::Unblock() {
  if (Socket >= 0)
    ::shutdown(Socket, SHUT_RDWR);
  WriterWake.Signal();
}

void TTcpTransport::Release() {
  std::lock_guard<std::mutex> guard(NetLock(Net));
  if (Socket >= 0)
    ::close(Socket);
  Socket = -1;
  Queue.clear();
  Unsent.clear();
  WaitingSince = -1;
}
