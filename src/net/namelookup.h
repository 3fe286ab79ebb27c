#pragma once
// One host name lookup beside the loop: getaddrinfo may take seconds, so it
// runs on a short-lived thread of its own that makes Done readable when it
// has finished. A lookup given up on finishes in the background and frees
// its result with the last owner.

#include "base/wakeevent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct addrinfo;

struct TNameLookup {
  TWakeEvent Done;
  // Set last: Status and Result are complete once it reads true.
  std::atomic<bool> Finished{false};
  int Status = 0; // of getaddrinfo
  std::shared_ptr<addrinfo> Result;
};

// The addresses of a numeric host at once; null when host is a name.
std::shared_ptr<addrinfo> NumericAddresses(const std::string &host, uint16_t port);
// Starts the lookup of a name; null with the reason in error when no thread
// can be started.
std::shared_ptr<TNameLookup> StartNameLookup(const std::string &host, uint16_t port,
                                             std::string &error);
