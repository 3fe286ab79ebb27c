#pragma once
// Pools: each kind of game the computer account plays gets its own engine
// settings and its own rules for opponents, offers and seeks. A pool is a
// "[Pool NAME]" section of the settings file; pools are tried in file order
// and the first that matches a game is the game's pool.

#include "services/kibitz.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Both ends included.
struct TRange {
  int32_t Min = 0;
  int32_t Max = std::numeric_limits<int32_t>::max();

  bool Contains(int32_t value) const { return value >= Min && value <= Max; }
  bool operator==(const TRange &) const = default;
};

enum class TRatedChoice : int32_t { Any = 0, Yes = 1, No = 2 };
enum class TOpponentKind : int32_t { Any = 0, Computer = 1, Human = 2 };

struct TPool {
  std::string Name;

  // What the pool matches.
  std::vector<std::string> Types; // lower case; empty: every plain chess type
  // Variant game types ("crazyhouse", "wild/fr"), lower case. A pool with
  // variants and no Types plays only its variants.
  std::vector<std::string> Variants;
  TRange Minutes;
  TRange Increment;
  TRatedChoice Rated = TRatedChoice::Any;
  TOpponentKind Opponent = TOpponentKind::Any;

  // Whom it plays; 0 leaves the bound out.
  int32_t RatingMin = 0;
  int32_t RatingMax = 0;
  int32_t RatingDiff = 0;
  int32_t MaxGamesPerDay = 0;
  int32_t MaxRematches = -1;     // -1: no limit
  int32_t MaxAbortsPerWeek = -1; // aborts and disconnects together; -1: no limit

  // The engine; what is not set comes from the "Engine" section.
  std::optional<std::string> EnginePath;
  std::optional<std::string> BookPath;
  std::optional<int32_t> Hash;
  std::optional<int32_t> Threads;
  std::optional<bool> Ponder;
  std::optional<int32_t> MoveOverhead;
  std::optional<TKibitz> Kibitz;
  std::vector<std::pair<std::string, std::string>> Options; // "Option.NAME" keys, in file order

  // Finding games and answering offers.
  std::vector<std::string> Seeks; // each a whole server command
  bool AcceptDraw = true;
  int32_t DrawAfterMove = 30;
  int32_t DrawScore = 15; // centipawns either side of level
  bool AcceptAbort = true;
  bool AcceptAdjourn = false;
  std::string DeclineTell;

  bool operator==(const TPool &) const = default;
};

// Plain chess: "lightning", "blitz", "standard", "untimed", "bullet".
bool IsStandardGameType(std::string_view gameType);

// What a game or a challenge offers, as far as pools look at it.
struct TGameKind {
  std::string Type; // "blitz", "standard", ...
  int32_t Minutes = 0;
  int32_t Increment = 0;
  bool Rated = false;
  bool OpponentIsComputer = false;
};

bool PoolMatches(const TPool &pool, const TGameKind &game);
// The first pool that matches; null when none does.
const TPool *FindPool(const std::vector<TPool> &pools, const TGameKind &game);

// The pool read from a section's keys; nullopt with the problem ("Minutes:
// the lowest is above the highest") when a key is unknown or its value is
// wrong. settingsFolder: where a relative engine path starts.
std::optional<TPool> ParsePool(const std::string &name,
                               const std::vector<std::pair<std::string, std::string>> &keys,
                               const std::string &settingsFolder, std::string &problem);
// The keys that ParsePool reads back into the same pool.
std::vector<std::pair<std::string, std::string>> PoolKeys(const TPool &pool);

// "Pool NAME" for a pool's section.
std::string PoolSection(const std::string &poolName);
constexpr const char *PoolSectionPrefix = "Pool ";
