/*
 * Reads a pool section's keys into a TPool, writes a TPool back as keys, and matches games to
 * pools. ParsePool feeds each key to ReadKey, which looks the key up in a static table of readers
 * or takes it as an engine option when it starts with the Option. prefix. Each reader parses the
 * value with a Parse helper and writes one TPool field through a member pointer, or leaves a
 * problem text. PoolKeys goes the other way: it writes only fields that differ from a default pool
 * or are set, in forms the readers accept. PoolMatches and FindPool compare a TGameKind against
 * the match fields only.
 */
#include "services/pools.h"

#include "base/programsearch.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

constexpr std::string_view OptionPrefix = "Option.";

// Trims and lowercases, so " YES " counts. Accepts yes, 1, true and on, or no, 0, false and off,
// and leaves value untouched when the word is neither.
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

// low is the smallest allowed value: 0 by default, so negatives are refused, and 1 for Hash and
// Threads. value changes only on success.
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
  // The search starts at index 1, so a leading minus is not read as the separator; "-3" then goes
  // whole to ParseNumber, which refuses it as negative. "3-5" splits at 1 into 3 and 5, "3" with
  // no dash gives Min = Max = 3, and spaces in "3 - 5" are trimmed by ParseNumber.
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
  // "5-3" parses but is refused here; range is written only when both checks pass.
  if (read.Min > read.Max) {
    problem = "the lowest is above the highest";
    return false;
  }
  range = read;
  return true;
}

bool ParseTypes(std::string_view text, std::vector<std::string> &types) {
  types.clear();
  // Words are lowercased before the check, so "Blitz" is kept as blitz; a variant such as
  // crazyhouse makes the whole list fail, and ParsePool then drops the pool.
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
    // The opposite test to ParseTypes: a plain chess type is refused here, so each name has only
    // one list it can go in.
    if (IsStandardGameType(type))
      return false;
    variants.push_back(std::move(type));
  }
  return true;
}

bool ParseKibitz(std::string_view text, TKibitz &kibitz) {
  const std::string word = LowerAscii(Trim(text));
  // The digits are the TKibitz values, as the settings file writes them.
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
    // Empty parts are dropped, so "seek 5 0; ; seek 15 5;" gives two seeks.
    if (!seek.empty())
      seeks.emplace_back(seek);
  }
  return seeks;
}

bool EngineFileExists(const std::string &path, const std::string &settingsFolder) {
  // The error_code overload keeps filesystem errors from throwing; a path that resolves to
  // nothing, or to anything other than a regular file, counts as missing.
  const std::string file = ResolveProgramPath(path, settingsFolder);
  std::error_code error;
  return !file.empty() && std::filesystem::is_regular_file(file, error);
}

// One key into the pool; false with the problem when it is unknown or wrong.
// One key's value, the settings folder that engine paths start from, and
// where a reader tells what is wrong with the value.
struct TKeyInput {
  // All three refer to ReadKey's arguments, so an input lives only for one ReadKey call.
  const std::string &Value;
  const std::string &SettingsFolder;
  std::string &Problem;
};

using TKeyReader = bool (*)(TPool &pool, const TKeyInput &input);

// Always false, so a reader can end with return Refuse(...) or with || Refuse(...).
bool Refuse(const TKeyInput &input, const char *problem) {
  input.Problem = problem;
  return false;
}

// Field points into TPool at an int32_t or an optional int32_t, and assigning the number sets
// either one. Low goes to ParseNumber: Hash, with Low 1, refuses 0.
template <auto Field, int32_t Low> bool ReadNumberKey(TPool &pool, const TKeyInput &input) {
  int32_t number = 0;
  if (!ParseNumber(input.Value, number, Low))
    return Refuse(input, "not a number");
  pool.*Field = number;
  return true;
}

template <auto Field> bool ReadFlagKey(TPool &pool, const TKeyInput &input) {
  bool flag = false;
  if (!ParseYesNo(input.Value, flag))
    return Refuse(input, "neither yes nor no");
  pool.*Field = flag;
  return true;
}

// Never fails; an empty value still sets an optional field, so Book with no value gives a path
// that is empty but present.
template <auto Field> bool ReadTextKey(TPool &pool, const TKeyInput &input) {
  pool.*Field = std::string(Trim(input.Value));
  return true;
}

template <auto Field> bool ReadRangeKey(TPool &pool, const TKeyInput &input) {
  // ParseRange writes the problem itself, so no Refuse is needed.
  return ParseRange(input.Value, pool.*Field, input.Problem);
}

bool ReadTypes(TPool &pool, const TKeyInput &input) {
  return ParseTypes(input.Value, pool.Types) ||
         Refuse(input, "not a list of lightning, blitz, standard, bullet or untimed");
}

bool ReadVariants(TPool &pool, const TKeyInput &input) {
  return ParseVariants(input.Value, pool.Variants) ||
         Refuse(input, "a plain chess type belongs in Types");
}

bool ReadRated(TPool &pool, const TKeyInput &input) {
  // Takes only the exact words after trimming and lowercasing, and an empty value means Any;
  // unlike the flag keys, 1 or true are refused.
  const std::string word = LowerAscii(Trim(input.Value));
  if (word == "yes")
    pool.Rated = TRatedChoice::Yes;
  else if (word == "no")
    pool.Rated = TRatedChoice::No;
  else if (word == "any" || word.empty())
    pool.Rated = TRatedChoice::Any;
  else
    return Refuse(input, "not yes, no or any");
  return true;
}

bool ReadOpponent(TPool &pool, const TKeyInput &input) {
  const std::string word = LowerAscii(Trim(input.Value));
  if (word == "computer")
    pool.Opponent = TOpponentKind::Computer;
  else if (word == "human")
    pool.Opponent = TOpponentKind::Human;
  else if (word == "any" || word.empty())
    pool.Opponent = TOpponentKind::Any;
  else
    return Refuse(input, "not computer, human or any");
  return true;
}

bool ReadEngine(TPool &pool, const TKeyInput &input) {
  const std::string path(Trim(input.Value));
  // An empty path is kept as an empty but set EnginePath, with no file check. Any other path must
  // name an existing regular file at the time the pool is read, with relative paths starting from
  // the settings folder.
  if (!path.empty() && !EngineFileExists(path, input.SettingsFolder))
    return Refuse(input, "no such engine program");
  pool.EnginePath = path;
  return true;
}

bool ReadKibitzKey(TPool &pool, const TKeyInput &input) {
  TKibitz kibitz = TKibitz::Nothing;
  if (!ParseKibitz(input.Value, kibitz))
    return Refuse(input, "not no, whisper or kibitz");
  pool.Kibitz = kibitz;
  return true;
}

bool ReadSeek(TPool &pool, const TKeyInput &input) {
  // Never fails, and a second Seek key replaces the first one's list rather than adding to it.
  pool.Seeks = SplitSeeks(input.Value);
  return true;
}

const std::map<std::string_view, TKeyReader> &KeyReaders() {
  // Built once. The names are case-sensitive, so "minutes" is an unknown key, and a key given
  // twice ends up with its later value.
  static const std::map<std::string_view, TKeyReader> readers = {
      {"Types", ReadTypes},
      {"Variants", ReadVariants},
      {"Minutes", ReadRangeKey<&TPool::Minutes>},
      {"Increment", ReadRangeKey<&TPool::Increment>},
      {"Rated", ReadRated},
      {"Opponent", ReadOpponent},
      {"RatingMin", ReadNumberKey<&TPool::RatingMin, 0>},
      {"RatingMax", ReadNumberKey<&TPool::RatingMax, 0>},
      {"RatingDiff", ReadNumberKey<&TPool::RatingDiff, 0>},
      {"MaxGamesPerDay", ReadNumberKey<&TPool::MaxGamesPerDay, 0>},
      {"MaxRematches", ReadNumberKey<&TPool::MaxRematches, 0>},
      {"MaxAbortsPerWeek", ReadNumberKey<&TPool::MaxAbortsPerWeek, 0>},
      {"Engine", ReadEngine},
      {"Book", ReadTextKey<&TPool::BookPath>},
      {"Hash", ReadNumberKey<&TPool::Hash, 1>},
      {"Threads", ReadNumberKey<&TPool::Threads, 1>},
      {"MoveOverhead", ReadNumberKey<&TPool::MoveOverhead, 0>},
      {"Ponder", ReadFlagKey<&TPool::Ponder>},
      {"Kibitz", ReadKibitzKey},
      {"Seek", ReadSeek},
      {"AcceptDraw", ReadFlagKey<&TPool::AcceptDraw>},
      {"DrawAfterMove", ReadNumberKey<&TPool::DrawAfterMove, 0>},
      {"DrawScore", ReadNumberKey<&TPool::DrawScore, 0>},
      {"AcceptAbort", ReadFlagKey<&TPool::AcceptAbort>},
      {"AcceptAdjourn", ReadFlagKey<&TPool::AcceptAdjourn>},
      {"DeclineTell", ReadTextKey<&TPool::DeclineTell>},
  };
  return readers;
}

bool ReadKey(TPool &pool, const std::string &key, const std::string &value,
             const std::string &settingsFolder, std::string &problem) {
  const TKeyInput input{value, settingsFolder, problem};
  const auto reader = KeyReaders().find(key);
  // The table is tried before the prefix, so a named key is never taken for an option.
  if (reader != KeyReaders().end())
    return reader->second(pool, input);
  // The key must be longer than the prefix: "Option.Hash" becomes option Hash with its value
  // untrimmed, while a bare "Option." is an unknown key. Each occurrence is appended, so a
  // repeated option is kept twice, in file order.
  if (key.size() > OptionPrefix.size() && key.compare(0, OptionPrefix.size(), OptionPrefix) == 0) {
    pool.Options.emplace_back(key.substr(OptionPrefix.size()), value);
    return true;
  }
  return Refuse(input, "unknown key");
}

std::string YesNo(bool value) {
  return value ? "yes" : "no";
}

std::string RangeText(const TRange &range) {
  // Both ends are always written, so a range read from "3" comes back as "3-3", which reads back
  // to the same range.
  return std::to_string(range.Min) + "-" + std::to_string(range.Max);
}

} // namespace

bool IsStandardGameType(std::string_view gameType) {
  static constexpr std::array<std::string_view, 5> standard = {"lightning", "blitz", "standard",
                                                               "untimed", "bullet"};
  // The comparison is exact and case-sensitive. The parsers lowercase before calling it, while
  // PoolMatches passes the game's type as it is.
  return std::find(standard.begin(), standard.end(), gameType) != standard.end();
}

bool PoolMatches(const TPool &pool, const TGameKind &game) {
  const auto listed = [&game](const std::vector<std::string> &types) {
    return std::find(types.begin(), types.end(), game.Type) != types.end();
  };
  // A variant game needs its type in Variants. A plain game matches a pool with no Types only when
  // the pool has no Variants either; otherwise its type must be listed in Types. Types empty and
  // Variants {crazyhouse} therefore refuse blitz.
  if (!IsStandardGameType(game.Type)) {
    if (!listed(pool.Variants))
      return false;
  } else if (pool.Types.empty() ? !pool.Variants.empty() : !listed(pool.Types)) {
    return false;
  }
  // Both ranges include their ends; the default range, 0 to the int32 maximum, lets every value
  // through.
  if (!pool.Minutes.Contains(game.Minutes) || !pool.Increment.Contains(game.Increment))
    return false;
  if ((pool.Rated == TRatedChoice::Yes && !game.Rated) ||
      (pool.Rated == TRatedChoice::No && game.Rated))
    return false;
  // Rating bounds, limits and engine settings play no part in matching.
  return !(pool.Opponent == TOpponentKind::Computer && !game.OpponentIsComputer) &&
         !(pool.Opponent == TOpponentKind::Human && game.OpponentIsComputer);
}

const TPool *FindPool(const std::vector<TPool> &pools, const TGameKind &game) {
  // The first match in vector order wins, so an earlier pool shadows a later one that also
  // matches. The pointer refers into pools and stays valid only while the vector is unchanged.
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
  // Keys are read in their given order, and the first bad one stops parsing. Its problem is
  // prefixed with the key name, as in "Minutes: the lowest is above the highest".
  for (const auto &[key, value] : keys) {
    std::string why;
    if (!ReadKey(pool, key, value, settingsFolder, why)) {
      problem = key + ": " + why;
      return std::nullopt;
    }
  }
  // 0 means no bound, so the cross check runs only when both are set: 1800 above 1500 is refused,
  // while 1800 with 0 is kept.
  if (pool.RatingMin > 0 && pool.RatingMax > 0 && pool.RatingMin > pool.RatingMax) {
    problem = "RatingMin: above RatingMax";
    return std::nullopt;
  }
  return pool;
}

std::vector<std::pair<std::string, std::string>> PoolKeys(const TPool &pool) {
  // A default pool, which each non-optional field is compared with.
  static const TPool plain;
  std::vector<std::pair<std::string, std::string>> keys;
  // Only what differs from a pool without keys, so the file stays short.
  const auto add = [&keys](bool differs, const std::string &key, const std::string &value) {
    if (differs)
      keys.emplace_back(key, value);
  };
  std::string types;
  // Joined with a bare comma, which the Types reader splits again; Variants below are joined the
  // same way.
  for (const std::string &type : pool.Types)
    types += (types.empty() ? "" : ",") + type;
  add(!types.empty(), "Types", types);
  std::string variants;
  for (const std::string &variant : pool.Variants)
    variants += (variants.empty() ? "" : ",") + variant;
  add(!variants.empty(), "Variants", variants);
  add(pool.Minutes != plain.Minutes, "Minutes", RangeText(pool.Minutes));
  add(pool.Increment != plain.Increment, "Increment", RangeText(pool.Increment));
  // Indexed by the enum values, so the order of these arrays must follow Any, Yes, No and Any,
  // Computer, Human.
  static const char *rated[] = {"any", "yes", "no"};
  static const char *opponent[] = {"any", "computer", "human"};
  add(pool.Rated != plain.Rated, "Rated", rated[static_cast<int>(pool.Rated)]);
  add(pool.Opponent != plain.Opponent, "Opponent", opponent[static_cast<int>(pool.Opponent)]);
  add(pool.RatingMin != plain.RatingMin, "RatingMin", std::to_string(pool.RatingMin));
  add(pool.RatingMax != plain.RatingMax, "RatingMax", std::to_string(pool.RatingMax));
  add(pool.RatingDiff != plain.RatingDiff, "RatingDiff", std::to_string(pool.RatingDiff));
  // Optional fields are written whenever they are set, even when the value is empty, so the pool
  // keeps its own key after a round trip.
  add(pool.EnginePath.has_value(), "Engine", pool.EnginePath.value_or(""));
  add(pool.BookPath.has_value(), "Book", pool.BookPath.value_or(""));
  add(pool.Hash.has_value(), "Hash", std::to_string(pool.Hash.value_or(0)));
  add(pool.Threads.has_value(), "Threads", std::to_string(pool.Threads.value_or(0)));
  add(pool.Ponder.has_value(), "Ponder", YesNo(pool.Ponder.value_or(false)));
  add(pool.MoveOverhead.has_value(), "MoveOverhead", std::to_string(pool.MoveOverhead.value_or(0)));
  // The index follows TKibitz (0 no, 1 whisper, 2 kibitz), which ParseKibitz reads back.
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
  // The pool's name is not written as a key; it goes in the section header made by PoolSection.
  add(!pool.DeclineTell.empty(), "DeclineTell", pool.DeclineTell);
  return keys;
}

std::string PoolSection(const std::string &poolName) {
  // The pool Blitz, for example, gets the section "Pool Blitz".
  return PoolSectionPrefix + poolName;
}
