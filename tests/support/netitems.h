#pragma once
// Taking the items a connection queued, as (kind, text) pairs.

#include "net/connection.h"
#include "wait.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using TItems = std::vector<std::pair<TNetItemKind, std::string>>;

// Takes items until done(items taken) holds or the wait runs out.
template <typename TDone>
TItems CollectUntil(TIcsNet &net, TDone done, int64_t timeoutMs = WaitLimitMs) {
  TItems items;
  const auto takeAll = [&] {
    for (TNetItem item; !done(items) && net.PopItem(item);)
      items.emplace_back(item.Kind, item.Text);
  };
  WaitUntil([&] { return done(items); }, takeAll, timeoutMs);
  return items;
}

// Takes items until `count` of the given kind have arrived.
inline TItems CollectUntilKind(TIcsNet &net, TNetItemKind kind, size_t count = 1) {
  return CollectUntil(net, [&](const TItems &items) {
    return size_t(std::count_if(items.begin(), items.end(),
                                [&](const auto &item) { return item.first == kind; })) >= count;
  });
}

inline TItems CollectCount(TIcsNet &net, size_t count) {
  return CollectUntil(net, [&](const TItems &items) { return items.size() >= count; });
}

} // namespace testsupport
