#include "services/pools.h"

#include "base/programsearch.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view OptionPrefix = "Option.";

bool ParseYesNo(std::string_view text, bool &value) {
  const std::string word = LowerAscii(Trim(text));
  if (word == "yes" || word == "1" || word == "true" || word == "on")
    value = true;
  else if (word == "no" || word == "0" || word == "false" || word == "off")
    value = false;
  else
    return false;
  return true;
}

bool ParseNumber(std::string_view text, int32_t &value, int32_t low = 0) {
  int32_t number = 0;
  if (!ParseInteger(Trim(text), number) || number < low)
    return false;
  value = number;
  return true;
}

// "3-5", or "3" for exactly 3.
bool ParseRange(std::string_view text, TRange &range, std::string &problem) {
  const std::string_view body = Trim(text);
  const size_t dash = body.find('-', 1);
  TRange read;
  const bool ok = dash == std::string_view::npos
                      ? ParseNumber(body, read.Min) && ParseNumber(body, read.Max)
                      : ParseNumber(body.substr(0, dash), read.Min) &&
                            ParseNumber(body.substr(dash + 1), read.Max);
  if (!ok) {
    problem = "not a range such as 3-5";
    return false;
  }
  if (read.Min > read.Max) {
    problem = "the lowest is above the highest";
    return false;
  }
  range = read;
  return true;
}

bool ParseTypes(std::string_view text, std::vector<std::string> &types) {
  types.clear();
  for (const std::string &word : SplitWords(text, ", ")) {
    std::string type = LowerAscii(word);
    if (!IsStandardGameType(type))
      return false;
    types.push_back(std::move(type));
  }
  return true;
}

// "crazyhouse, suicide": whether each is a game type is for the challenge
// rules to tell, which know the server's types.
bool ParseVariants(std::string_view text, std::vector<std::string> &variants) {
  variants.clear();
  for (const std::string &word : SplitWords(text, ", ")) {
    std::string type = LowerAscii(word);
    if (IsStandardGameType(type))
      return false;
    variants.push_back(std::move(type));
  }
  return true;
}

bool ParseKibitz(std::string_view text, TKibitz &kibitz) {
  const std::string word = LowerAscii(Trim(text));
  if (word == "no" || word == "nothing" || word == "0")
    kibitz = TKibitz::Nothing;
  else if (word == "whisper" || word == "1")
    kibitz = TKibitz::Whisper;
  else if (word == "kibitz" || word == "2")
    kibitz = TKibitz::Kibitz;
  else
    return false;
  return true;
}

std::vector<std::string> SplitSeeks(std::string_view text) {
  std::vector<std::string> seeks;
  for (const std::string &part : SplitWords(text, ";")) {
    const std::string_view seek = Trim(part);
    if (!seek.empty())
      seeks.emplace_back(seek);
  }
  return seeks;
}

bool EngineFileExists(const std::string &path, const std::string &settingsFolder) {
  const std::string file = ResolveProgramPath(path, settingsFolder);
  std::error_code error;
  return !file.empty() && std::filesystem::is_regular_file(file, error);
}

// One key into the pool; false with the problem when it is unknown or wrong.
bool ReadKey(TPool &pool, const std::string &key, const std::string &value,
             const std::string &settingsFolder, std::string &problem) {
  int32_t number = 0;
  bool flag = false;
  TKibitz kibitz = TKibitz::Nothing;
  const auto numberInto = [&](int32_t &field, int32_t low) {
    if (!ParseNumber(value, number, low))
      return problem = "not a number", false;
    field = number;
    return true;
  };
  const auto flagInto = [&](bool &field) {
    if (!ParseYesNo(value, flag))
      return problem = "neither yes nor no", false;
    field = flag;
    return true;
  };
  const auto optionalNumber = [&](std::optional<int32_t> &field, int32_t low) {
    if (!ParseNumber(value, number, low))
      return problem = "not a number", false;
    field = number;
    return true;
  };
  const std::string word = LowerAscii(Trim(value));
  if (key == "Types") {
    if (!ParseTypes(value, pool.Types))
      return problem = "not a list of lightning, blitz, standard, bullet or untimed", false;
  } else if (key == "Variants") {
    if (!ParseVariants(value, pool.Variants))
      return problem = "a plain chess type belongs in Types", false;
  } else if (key == "Minutes") {
    return ParseRange(value, pool.Minutes, problem);
  } else if (key == "Increment") {
    return ParseRange(value, pool.Increment, problem);
  } else if (key == "Rated") {
    if (word == "yes")
      pool.Rated = TRatedChoice::Yes;
    else if (word == "no")
      pool.Rated = TRatedChoice::No;
    else if (word == "any" || word.empty())
      pool.Rated = TRatedChoice::Any;
    else
      return problem = "not yes, no or any", false;
  } else if (key == "Opponent") {
    if (word == "computer")
      pool.Opponent = TOpponentKind::Computer;
    else if (word == "human")
      pool.Opponent = TOpponentKind::Human;
    else if (word == "any" || word.empty())
      pool.Opponent = TOpponentKind::Any;
    else
      return problem = "not computer, human or any", false;
  } else if (key == "RatingMin") {
    return numberInto(pool.RatingMin, 0);
  } else if (key == "RatingMax") {
    return numberInto(pool.RatingMax, 0);
  } else if (key == "RatingDiff") {
    return numberInto(pool.RatingDiff, 0);
  } else if (key == "MaxGamesPerDay") {
    return numberInto(pool.MaxGamesPerDay, 0);
  } else if (key == "MaxRematches") {
    return numberInto(pool.MaxRematches, 0);
  } else if (key == "MaxAbortsPerWeek") {
    return numberInto(pool.MaxAbortsPerWeek, 0);
  } else if (key == "Engine") {
    if (!word.empty() && !EngineFileExists(std::string(Trim(value)), settingsFolder))
      return problem = "no such engine program", false;
    pool.EnginePath = std::string(Trim(value));
  } else if (key == "Book") {
    pool.BookPath = std::string(Trim(value));
  } else if (key == "Hash") {
    return optionalNumber(pool.Hash, 1);
  } else if (key == "Threads") {
    return optionalNumber(pool.Threads, 1);
  } else if (key == "MoveOverhead") {
    return optionalNumber(pool.MoveOverhead, 0);
  } else if (key == "Ponder") {
    if (!ParseYesNo(value, flag))
      return problem = "neither yes nor no", false;
    pool.Ponder = flag;
  } else if (key == "Kibitz") {
    if (!ParseKibitz(value, kibitz))
      return problem = "not no, whisper or kibitz", false;
    pool.Kibitz = kibitz;
  } else if (key.compare(0, OptionPrefix.size(), OptionPrefix) == 0 &&
             key.size() > OptionPrefix.size()) {
    pool.Options.emplace_back(key.substr(OptionPrefix.size()), value);
  } else if (key == "Seek") {
    pool.Seeks = SplitSeeks(value);
  } else if (key == "AcceptDraw") {
    return flagInto(pool.AcceptDraw);
  } else if (key == "DrawAfterMove") {
    return numberInto(pool.DrawAfterMove, 0);
  } else if (key == "DrawScore") {
    return numberInto(pool.DrawScore, 0);
  } else if (key == "AcceptAbort") {
    return flagInto(pool.AcceptAbort);
  } else if (key == "AcceptAdjourn") {
    return flagInto(pool.AcceptAdjourn);
  } else if (key == "DeclineTell") {
    pool.DeclineTell = std::string(Trim(value));
  } else {
    return problem = "unknown key", false;
  }
  return true;
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

std::string RangeText(const TRange &range) {
  return std::to_string(range.Min) + "-" + std::to_string(range.Max);
}

} // namespace

bool IsStandardGameType(std::string_view gameType) {
  static constexpr std::array<std::string_view, 5> standard = {"lightning", "blitz", "standard",
                                                               "untimed", "bullet"};
  return std::find(standard.begin(), standard.end(), gameType) != standard.end();
}

bool PoolMatches(const TPool &pool, const TGameKind &game) {
  const auto listed = [&game](const std::vector<std::string> &types) {
    return std::find(types.begin(), types.end(), game.Type) != types.end();
  };
  if (!IsStandardGameType(game.Type)) {
    if (!listed(pool.Variants))
      return false;
  } else if (pool.Types.empty() ? !pool.Variants.empty() : !listed(pool.Types)) {
    return false;
  }
  if (!pool.Minutes.Contains(game.Minutes) || !pool.Increment.Contains(game.Increment))
    return false;
  if ((pool.Rated == TRatedChoice::Yes && !game.Rated) ||
      (pool.Rated == TRatedChoice::No && game.Rated))
    return false;
  return !(pool.Opponent == TOpponentKind::Computer && !game.OpponentIsComputer) &&
         !(pool.Opponent == TOpponentKind::Human && game.OpponentIsComputer);
}

const TPool *FindPool(const std::vector<TPool> &pools, const TGameKind &game) {
  for (const TPool &pool : pools)
    if (PoolMatches(pool, game))
      return &pool;
  return nullptr;
}

std::optional<TPool> ParsePool(const std::string &name,
                               const std::vector<std::pair<std::string, std::string>> &keys,
                               const std::string &settingsFolder, std::string &problem) {
  TPool pool;
  pool.Name = name;
  for (const auto &[key, value] : keys) {
    std::string why;
    if (!ReadKey(pool, key, value, settingsFolder, why)) {
      problem = key + ": " + why;
      return std::nullopt;
    }
  }
  if (pool.RatingMin > 0 && pool.RatingMax > 0 && pool.RatingMin > pool.RatingMax) {
    problem = "RatingMin: above RatingMax";
    return std::nullopt;
  }
  return pool;
}

std::vector<std::pair<std::string, std::string>> PoolKeys(const TPool &pool) {
  static const TPool plain;
  std::vector<std::pair<std::string, std::string>> keys;
  // Only what differs from a pool without keys, so the file stays short.
  const auto add = [&keys](bool differs, const std::string &key, const std::string &value) {
    if (differs)
      keys.emplace_back(key, value);
  };
  std::string types;
  for (const std::string &type : pool.Types)
    types += (types.empty() ? "" : ",") + type;
  add(!types.empty(), "Types", types);
  std::string variants;
  for (const std::string &variant : pool.Variants)
    variants += (variants.empty() ? "" : ",") + variant;
  add(!variants.empty(), "Variants", variants);
  add(pool.Minutes != plain.Minutes, "Minutes", RangeText(pool.Minutes));
  add(pool.Increment != plain.Increment, "Increment", RangeText(pool.Increment));
  static const char *rated[] = {"any", "yes", "no"};
  static const char *opponent[] = {"any", "computer", "human"};
  add(pool.Rated != plain.Rated, "Rated", rated[static_cast<int>(pool.Rated)]);
  add(pool.Opponent != plain.Opponent, "Opponent", opponent[static_cast<int>(pool.Opponent)]);
  add(pool.RatingMin != plain.RatingMin, "RatingMin", std::to_string(pool.RatingMin));
  add(pool.RatingMax != plain.RatingMax, "RatingMax", std::to_string(pool.RatingMax));
  add(pool.RatingDiff != plain.RatingDiff, "RatingDiff", std::to_string(pool.RatingDiff));
  add(pool.EnginePath.has_value(), "Engine", pool.EnginePath.value_or(""));
  add(pool.BookPath.has_value(), "Book", pool.BookPath.value_or(""));
  add(pool.Hash.has_value(), "Hash", std::to_string(pool.Hash.value_or(0)));
  add(pool.Threads.has_value(), "Threads", std::to_string(pool.Threads.value_or(0)));
  add(pool.Ponder.has_value(), "Ponder", YesNo(pool.Ponder.value_or(false)));
  add(pool.MoveOverhead.has_value(), "MoveOverhead", std::to_string(pool.MoveOverhead.value_or(0)));
  static const char *kibitz[] = {"no", "whisper", "kibitz"};
  add(pool.Kibitz.has_value(), "Kibitz",
      kibitz[static_cast<int>(pool.Kibitz.value_or(TKibitz::Nothing))]);
  for (const auto &[option, value] : pool.Options)
    add(true, std::string(OptionPrefix) + option, value);
  std::string seeks;
  for (const std::string &seek : pool.Seeks)
    seeks += (seeks.empty() ? "" : "; ") + seek;
  add(!seeks.empty(), "Seek", seeks);
  add(pool.MaxGamesPerDay != plain.MaxGamesPerDay, "MaxGamesPerDay",
      std::to_string(pool.MaxGamesPerDay));
  add(pool.MaxRematches != plain.MaxRematches, "MaxRematches", std::to_string(pool.MaxRematches));
  add(pool.MaxAbortsPerWeek != plain.MaxAbortsPerWeek, "MaxAbortsPerWeek",
      std::to_string(pool.MaxAbortsPerWeek));
  add(pool.AcceptDraw != plain.AcceptDraw, "AcceptDraw", YesNo(pool.AcceptDraw));
  add(pool.DrawAfterMove != plain.DrawAfterMove, "DrawAfterMove",
      std::to_string(pool.DrawAfterMove));
  add(pool.DrawScore != plain.DrawScore, "DrawScore", std::to_string(pool.DrawScore));
  add(pool.AcceptAbort != plain.AcceptAbort, "AcceptAbort", YesNo(pool.AcceptAbort));
  add(pool.AcceptAdjourn != plain.AcceptAdjourn, "AcceptAdjourn", YesNo(pool.AcceptAdjourn));
  add(!pool.DeclineTell.empty(), "DeclineTell", pool.DeclineTell);
  return keys;
}

std::string PoolSection(const std::string &poolName) {
  return PoolSectionPrefix + poolName;
}
