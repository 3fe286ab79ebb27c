/*
 * Resolves TCP addresses of any family, either at once for a numeric host or on a detached thread
 * that fills a shared TNameLookup. Each list is freed by freeaddrinfo with its last shared owner.
 */
#include "net/namelookup.h"

#include <netdb.h>
#include <system_error>
#include <thread>

namespace {

std::shared_ptr<addrinfo> Resolve(const std::string &host, uint16_t port, int flags, int &status) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo *found = nullptr;
  status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0)
    return {};
  return std::shared_ptr<addrinfo>(found, ::freeaddrinfo);
}

} // namespace

std::shared_ptr<addrinfo> NumericAddresses(const std::string &host, uint16_t port) {
  int status = 0;
  // AI_NUMERICHOST makes getaddrinfo fail on a name without looking it up, so a name returns null
  // at once.
  return Resolve(host, port, AI_NUMERICHOST, status);
}

std::shared_ptr<TNameLookup> StartNameLookup(const std::string &host, uint16_t port,
                                             std::string &error) {
  auto lookup = std::make_shared<TNameLookup>();
  try {
    // The thread holds its own copies of lookup and host, so it can outlive the caller. It stores
    // Finished after Result and Status and before Done wakes the loop.
    std::thread([lookup, host, port] {
      lookup->Result = Resolve(host, port, 0, lookup->Status);
      lookup->Finished.store(true);
      lookup->Done.Signal();
    }).detach();
  } catch (const std::system_error &failure) {
    error = failure.what();
    return {};
  }
  return lookup;
}
