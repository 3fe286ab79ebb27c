#pragma once
// The store's tables, one step per schema version: step i takes a store of
// version i to version i + 1. A store is never taken back to an older version.

#include <string_view>
#include <vector>

const std::vector<std::string_view> &SchemaSteps();
inline int SchemaVersion() {
  return int(SchemaSteps().size());
}
