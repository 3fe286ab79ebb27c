/*
 * Turns a server game type into board rules and reads the type from a game start line's message;
 * GameRulesOf tests the orthodox names, then each known variant, and gives no rules for any other
 * type.
 */
#include "ics/gametype.h"

#include "base/text.h"

#include <array>
#include <vector>

std::optional<TGameRules> GameRulesOf(std::string_view gameType) {
  static constexpr std::array<std::string_view, 13> orthodox = {
      "standard", "blitz",  "lightning", "untimed", "bullet", "wild/0", "wild/1",
      "wild/2",   "wild/3", "wild/4",    "wild/5",  "wild/8", "wild/8a"};
  for (std::string_view name : orthodox)
    if (gameType == name)
      return TGameRules{};
  if (gameType == "crazyhouse")
    return TGameRules{TVariant::Crazyhouse, false, "crazyhouse"};
  if (gameType == "suicide")
    return TGameRules{TVariant::Suicide, false, "suicide"};
  if (gameType == "losers")
    return TGameRules{TVariant::Losers, false, "losers"};
  if (gameType == "wild/fr")
    return TGameRules{TVariant::Standard, true, "fischerandom"};
  return std::nullopt;
}

std::string GameTypeOfStartLine(std::string_view message) {
  std::vector<std::string_view> words;
  // Exactly four words are needed, the second "rated" or "unrated": "Creating rated blitz match."
  // gives "blitz", and the first word is not checked.
  SplitViews(message, words);
  if (words.size() != 4 || (words[1] != "rated" && words[1] != "unrated") ||
      (words[3] != "match." && words[3] != "match"))
    return {};
  return std::string(words[2]);
}
