/*
 * Builds the engine setup for a game by laying a pool's optional values over the "Engine"
 * settings, and works out the setoption pairs that move a running engine from one setup to
 * another. AllOptions flattens each setup into a name and value list, and OptionChanges compares
 * two such lists name by name with FindValue's linear search.
 */
#include "bot/enginesetup.h"

namespace {

constexpr const char *MoveOverheadOption = "Move Overhead";

const std::string *FindValue(const std::vector<std::pair<std::string, std::string>> &options,
                             const std::string &name) {
  for (const auto &[key, value] : options)
    if (key == name)
      return &value;
  return nullptr;
}

// Ponder is left to the search, which sets it before each "go".
// The managed values and the pool's own options as one list of engine options.
std::vector<std::pair<std::string, std::string>> AllOptions(const TEngineSetup &setup) {
  std::vector<std::pair<std::string, std::string>> options = {
      {"Hash", std::to_string(setup.Hash)},
      {"Threads", std::to_string(setup.Threads)},
  };
  // A MoveOverhead of -1 leaves the option out of the list, so the engine keeps its own value.
  if (setup.MoveOverhead >= 0)
    options.emplace_back(MoveOverheadOption, std::to_string(setup.MoveOverhead));
  options.insert(options.end(), setup.Options.begin(), setup.Options.end());
  return options;
}

} // namespace

TEngineSetup EngineSetupOf(const TBotSettings &settings, const TPool *pool) {
  TEngineSetup setup;
  setup.EnginePath = settings.EnginePath;
  setup.BookPath = settings.BookPath;
  setup.Hash = settings.Hash;
  setup.Threads = settings.Threads;
  setup.Ponder = settings.Ponder;
  setup.Kibitz = settings.Kibitz;
  if (!pool)
    return setup;
  setup.EnginePath = pool->EnginePath.value_or(setup.EnginePath);
  setup.BookPath = pool->BookPath.value_or(setup.BookPath);
  setup.Hash = pool->Hash.value_or(setup.Hash);
  setup.Threads = pool->Threads.value_or(setup.Threads);
  setup.Ponder = pool->Ponder.value_or(setup.Ponder);
  // Move overhead has no settings-level value: without a pool, or when the pool sets none, it
  // stays -1.
  setup.MoveOverhead = pool->MoveOverhead.value_or(-1);
  setup.Kibitz = pool->Kibitz.value_or(setup.Kibitz);
  // The pool's own options replace the list outright; the settings contribute none.
  setup.Options = pool->Options;
  return setup;
}

std::vector<std::pair<std::string, std::string>>
OptionChanges(const TEngineSetup &from, const TEngineSetup &to,
              const std::function<std::string(const std::string &name)> &defaultOf) {
  const auto before = AllOptions(from);
  const auto after = AllOptions(to);
  std::vector<std::pair<std::string, std::string>> changes;
  // Each option of `to` that is new or has a different value is sent; e.g. Hash 256 to 512 gives
  // ("Hash", "512"), while an unchanged Threads gives nothing.
  for (const auto &[name, value] : after) {
    const std::string *old = FindValue(before, name);
    if (!old || *old != value)
      changes.emplace_back(name, value);
  }
  // Options only `from` had are reset. For example, Move Overhead drops out when the new pool
  // leaves it at -1.
  for (const auto &[name, value] : before) {
    if (FindValue(after, name))
      continue;
    std::string fallback = defaultOf ? defaultOf(name) : std::string();
    // A default equal to the current value needs no command.
    if (!fallback.empty() && fallback != value)
      changes.emplace_back(name, std::move(fallback));
  }
  return changes;
}
