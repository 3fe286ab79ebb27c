#pragma once
// What the engine is set to for a game: the "Engine" settings with the game's
// pool laid over them.

#include "services/pools.h"
#include "services/settings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TEngineSetup {
  std::string EnginePath;
  std::string BookPath;
  int32_t Hash = 256;
  int32_t Threads = 1;
  bool Ponder = false;
  int32_t MoveOverhead = -1; // -1: the engine's own
  TKibitz Kibitz = TKibitz::Kibitz;
  std::vector<std::pair<std::string, std::string>> Options; // by the engine's names

  bool operator==(const TEngineSetup &) const = default;
};

// pool may be null: the settings alone.
TEngineSetup EngineSetupOf(const TBotSettings &settings, const TPool *pool);

// The setoption commands' name and value that turn a running engine set up as
// `from` into one set up as `to`, both with the same program; Ponder is
// not among them. Options only
// `from` set go back to their default, given by defaultOf (empty: leave).
std::vector<std::pair<std::string, std::string>>
OptionChanges(const TEngineSetup &from, const TEngineSetup &to,
              const std::function<std::string(const std::string &name)> &defaultOf);
