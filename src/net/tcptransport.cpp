#include "net/tcptransport.h"

#include "base/clock.h"
#include "net/connection.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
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

bool SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0)
    return false;
  return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

} // namespace

TTcpTransport::TTcpTransport(TIcsNet &net, std::string host, uint16_t port, int timeseal)
    : Net(net), Host(std::move(host)), Port(port), Timeseal(timeseal) {}

TTcpTransport::~TTcpTransport() {
  Release();
}

namespace {

// One name lookup on a thread of its own, so that waiting for it can end at
// the deadline or on the terminate request. A lookup given up on finishes
// in the background and frees its result itself.
struct TLookup {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;
  int Status = 0;
  addrinfo *Result = nullptr;
  ~TLookup() {
    if (Result)
      ::freeaddrinfo(Result);
  }
};

} // namespace

addrinfo *TTcpTransport::Resolve(int64_t deadline, std::string &error) {
  const std::string service = std::to_string(Port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo *found = nullptr;
  if (::getaddrinfo(Host.c_str(), service.c_str(), &hints, &found) == 0)
    return found;

  auto lookup = std::make_shared<TLookup>();
  try {
    std::thread([lookup, host = Host, service] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo *result = nullptr;
      const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
      std::lock_guard<std::mutex> guard(lookup->Mutex);
      lookup->Status = status;
      lookup->Result = result;
      lookup->Finished = true;
      lookup->Done.notify_all();
    }).detach();
  } catch (const std::system_error &failure) {
    error = "host name not found: " + Host + " (" + failure.what() + ")";
    return nullptr;
  }

  std::unique_lock<std::mutex> lock(lookup->Mutex);
  while (!lookup->Finished) {
    if (Net.TerminateRequested() || TickMs() >= deadline) {
      error = "cannot connect to " + Host + ":" + service + ": " +
              (Net.TerminateRequested() ? "cancelled" : "no answer (timeout)");
      return nullptr;
    }
    lookup->Done.wait_for(lock, std::chrono::milliseconds(ConnectPollSliceMs));
  }
  if (lookup->Status != 0) {
    error = "host name not found: " + Host + " (" + ::gai_strerror(lookup->Status) + ")";
    return nullptr;
  }
  found = lookup->Result;
  lookup->Result = nullptr;
  return found;
}

int TTcpTransport::OpenSocket(std::string &error) {
  const int64_t deadline = TickMs() + ConnectTimeoutMs;
  const std::string where = Host + ":" + std::to_string(Port);
  addrinfo *found = Resolve(deadline, error);
  if (!found)
    return -1;
  error = "cannot connect to " + where;
  for (addrinfo *address = found; address; address = address->ai_next) {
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
    if (failure == 0 && SetBlocking(fd, true)) {
      ::freeaddrinfo(found);
      return fd;
    }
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
  ::freeaddrinfo(found);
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
    std::lock_guard<std::mutex> guard(Net.Lock());
    // Disconnect may have looked for the socket before it existed: then it is
    // up to this thread not to start a read that nothing would end.
    if (Net.TerminateRequested()) {
      ::close(fd);
      return;
    }
    Socket = fd;
    // Under the same lock as the publication: no line can go out before it.
    if (Timeseal > 0)
      WriteSocketLocked(TimesealEncode(TimesealHello(Timeseal), TimesealStamp()));
  }
  Net.PushItem(nkConnected);

  char buffer[8192];
  for (;;) {
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR)
      continue;
    if (received <= 0)
      break;
    Net.ProcessIncoming(std::string_view(buffer, static_cast<size_t>(received)));
    if (Net.TerminateRequested())
      break;
  }
}

void TTcpTransport::Send(std::string_view text) {
  if (Timeseal > 0) {
    WriteSocket(TimesealEncode(text, TimesealStamp()));
  } else {
    std::string line(text);
    line += '\n';
    WriteSocket(line);
  }
}

void TTcpTransport::AnswerPing() {
  WriteSocket(TimesealPingAnswer(TimesealStamp()));
}

void TTcpTransport::WriteSocket(std::string_view bytes) {
  std::lock_guard<std::mutex> guard(Net.Lock());
  WriteSocketLocked(bytes);
}

void TTcpTransport::WriteSocketLocked(std::string_view bytes) {
  if (Socket < 0)
    return;
  const char *data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // MSG_NOSIGNAL: a server that has gone away must not end the program.
    const ssize_t sent = ::send(Socket, data, left, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR)
      continue;
    if (sent <= 0)
      return;
    data += sent;
    left -= static_cast<size_t>(sent);
  }
}

void TTcpTransport::Unblock() {
  if (Socket >= 0)
    ::shutdown(Socket, SHUT_RDWR);
}

void TTcpTransport::Release() {
  std::lock_guard<std::mutex> guard(Net.Lock());
  if (Socket >= 0)
    ::close(Socket);
  Socket = -1;
}
