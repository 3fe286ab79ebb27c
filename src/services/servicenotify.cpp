/*
 * Sends state messages to a systemd service manager through sd_notify, loading libsystemd only
 * when first needed, and derives the watchdog interval from the manager's environment.
 */
#include "services/servicenotify.h"

#include "base/symbols.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

using TSdNotify = int (*)(int unsetEnvironment, const char *state);

// The load is attempted once per process; a failed dlopen or a missing symbol leaves the pointer
// null from then on. The handle is never closed, so the pointer stays valid.
TSdNotify LoadSdNotify() {
  static bool tried = false;
  static TSdNotify notify = nullptr;
  if (tried)
    return notify;
  tried = true;
  void *library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library)
    return nullptr;
  std::string missing;
  ResolveSymbol(library, "sd_notify", notify, missing);
  return notify;
}

} // namespace

bool NotifyService(const std::string &message) {
  const char *socket = std::getenv("NOTIFY_SOCKET");
  // Without a socket the library is not even loaded.
  if (!socket || !*socket)
    return false;
  const TSdNotify notify = LoadSdNotify();
  // sd_notify returns a positive value only when the message was sent.
  return notify && notify(0, message.c_str()) > 0;
}

int64_t ServiceWatchdogIntervalMs() {
  const char *usec = std::getenv("WATCHDOG_USEC");
  if (!usec || !std::getenv("NOTIFY_SOCKET"))
    return -1;
  // The watchdog may be meant for another process of the service.
  if (const char *pid = std::getenv("WATCHDOG_PID");
      pid && std::strtoll(pid, nullptr, 10) != static_cast<long long>(getpid()))
    return -1;
  char *end = nullptr;
  const long long micro = std::strtoll(usec, &end, 10);
  if (end == usec || *end != '\0' || micro <= 0)
    return -1;
  // Half the interval, in milliseconds: 30000000 µs gives 15000 ms. The minimum of 1 keeps a tiny
  // interval from becoming 0.
  return std::max<int64_t>(1, micro / 2000);
}
