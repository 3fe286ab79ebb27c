#include "base/wakeevent.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

TWakeEvent::TWakeEvent() : Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TWakeEvent::~TWakeEvent() {
  if (Fd >= 0)
    ::close(Fd);
}

void TWakeEvent::Signal() {
  const uint64_t one = 1;
  // A full counter (EAGAIN) is as readable as it gets: nothing is lost.
  while (::write(Fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void TWakeEvent::Clear() {
  uint64_t count = 0;
  while (::read(Fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}
