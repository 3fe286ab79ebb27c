#pragma once
// Running a connection the way the main loop does, and taking its items as
// (kind, text) pairs.

#include "net/connection.h"
#include "wait.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using TItems = std::vector<std::pair<TNetItemKind, std::string>>;

// One turn of the loop's work on the connection: Pump, then take its items
// while done(items) does not hold.
template <typename TDone> void PumpOnce(TIcsNet &net, TItems &items, TDone done) {
  net.Pump();
  for (TNetItem item; !done(items) && net.PopItem(item);)
    items.emplace_back(item.Kind, item.Text);
}

// Runs the connection until done(items taken) holds or the wait runs out.
template <typename TDone>
TItems CollectUntil(TIcsNet &net, TDone done, int64_t timeoutMs = WaitLimitMs) {
  TItems items;
  WaitUntil([&] { return done(items); }, [&] { PumpOnce(net, items, done); }, timeoutMs);
  return items;
}

// Runs the connection until `count` items of the given kind have arrived.
inline TItems CollectUntilKind(TIcsNet &net, TNetItemKind kind, size_t count = 1) {
  return CollectUntil(net, [&](const TItems &items) {
    return size_t(std::count_if(items.begin(), items.end(),
                                [&](const auto &item) { return item.first == kind; })) >= count;
  });
}

inline TItems CollectCount(TIcsNet &net, size_t count) {
  return CollectUntil(net, [&](const TItems &items) { return items.size() >= count; });
}

// Runs the connection until done() holds (a partner saw what it sent), and
// keeps what it read in items when given.
template <typename TDone>
bool PumpUntil(TIcsNet &net, TDone done, TItems *items = nullptr, int64_t timeoutMs = WaitLimitMs) {
  TItems dropped;
  TItems &kept = items ? *items : dropped;
  const auto never = [](const TItems &) { return false; };
  return WaitUntil(
      done, [&] { PumpOnce(net, kept, never); }, timeoutMs);
}

} // namespace testsupport
