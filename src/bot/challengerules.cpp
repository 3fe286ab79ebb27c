/*
 * Rules for challenges, without side effects: ChallengeFieldsKnown checks that the words of a
 * "Challenge:" line are all understood, ChallengeOf turns the event into a TChallenge, and
 * JudgeChallenge weighs it against the settings, the matching pool and the challenger's history.
 * VariantObjection says whether an engine's announced variants cover a game type. PoolsInForce
 * supplies the single default pool when the settings name none, so every lookup has a pool list.
 */
#include "bot/challengerules.h"

#include "base/text.h"
#include "chess/variantrules.h"
#include "ics/gametype.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Listed(const std::vector<std::string> &handles, const std::string &handle) {
  // Only the handle is lowered, so a list entry matches only if it is stored in lower case.
  const std::string lower = LowerAscii(handle);
  return std::find(handles.begin(), handles.end(), lower) != handles.end();
}

// Accept stays false, so every verdict built here declines.
TChallengeVerdict Declined(std::string reason, std::string tell = {}) {
  TChallengeVerdict verdict;
  verdict.Reason = std::move(reason);
  verdict.Tell = std::move(tell);
  return verdict;
}

// The first reason the pool's own rules give against the challenge; empty: none.
std::string PoolObjection(const TPool &pool, const TChallenge &challenge,
                          const TOpponentHistory &history) {
  const int rating = challenge.OpponentRating;
  // Rating bounds apply when a minimum or maximum is set, or when a difference is set and our own
  // rating is known; then an unrated challenger is refused.
  const bool ranged =
      pool.RatingMin > 0 || pool.RatingMax > 0 || (pool.RatingDiff > 0 && challenge.OwnRating >= 0);
  if (ranged && rating < 0)
    return "no rating";
  if ((pool.RatingMin > 0 && rating < pool.RatingMin) ||
      (pool.RatingMax > 0 && rating > pool.RatingMax))
    return "rating " + std::to_string(rating) + " out of range";
  // Example: RatingDiff 200, own 1800, challenger 2050: the gap 250 exceeds 200, so "rating 2050
  // too far from ours".
  if (pool.RatingDiff > 0 && challenge.OwnRating >= 0 &&
      std::abs(rating - challenge.OwnRating) > pool.RatingDiff)
    return "rating " + std::to_string(rating) + " too far from ours";
  if (pool.MaxGamesPerDay > 0 && history.GamesLastDay >= pool.MaxGamesPerDay)
    return std::to_string(history.GamesLastDay) + " games today";
  // MaxRematches 0 refuses a second game in a row; -1 turns the check off.
  if (pool.MaxRematches >= 0 && history.ConsecutiveGames > pool.MaxRematches)
    return std::to_string(history.ConsecutiveGames) + " games in a row";
  // Aborts and disconnects are counted together against one weekly limit.
  const int walkouts = history.AbortsLastWeek + history.DisconnectsLastWeek;
  if (pool.MaxAbortsPerWeek >= 0 && walkouts > pool.MaxAbortsPerWeek)
    return std::to_string(walkouts) + " aborts or disconnects this week";
  return {};
}

bool AnyPoolPlays(const std::vector<TPool> &pools, const std::string &variant) {
  return std::any_of(pools.begin(), pools.end(), [&variant](const TPool &pool) {
    // The server's type string must appear exactly among a pool's variant names.
    return std::find(pool.Variants.begin(), pool.Variants.end(), variant) != pool.Variants.end();
  });
}

void ReplaceAll(std::string &text, std::string_view field, std::string_view value) {
  // The search resumes after the inserted value, so a value that contains the field is not
  // replaced again.
  for (size_t at = text.find(field); at != std::string::npos;
       at = text.find(field, at + value.size()))
    text.replace(at, field.size(), value);
}

std::string NoPoolTell(std::string tell, const TGameKind &kind) {
  // Example: "{minutes}+{increment}" for a 5-minute game with a 2-second increment becomes "5+2".
  ReplaceAll(tell, "{minutes}", std::to_string(kind.Minutes));
  ReplaceAll(tell, "{increment}", std::to_string(kind.Increment));
  return tell;
}

bool IsRating(std::string_view word) {
  if (word.size() < 3 || word.front() != '(' || word.back() != ')')
    return false;
  const std::string_view inside = word.substr(1, word.size() - 2);
  // The word needs its parentheses: "(1500)", "(UNR)" and "(----)" pass, while a bare "1500" does
  // not.
  return inside == "----" || inside == "++++" || inside == "UNR" || RatingNumber(inside) >= 0;
}

} // namespace

std::string VariantObjection(std::string_view gameType, const TEngineVariants &engine) {
  const std::optional<TGameRules> rules = GameRulesOf(gameType);
  if (!rules)
    return "the rules of " + std::string(gameType) + " are not known here";
  // A Chess960 game needs the option even when the variant is standard.
  if (rules->Chess960 && !engine.Chess960)
    return "the engine does not announce UCI_Chess960";
  const std::string variant(VariantName(rules->Variant));
  if (rules->Variant != TVariant::Standard &&
      std::find(engine.Variants.begin(), engine.Variants.end(), variant) == engine.Variants.end())
    return "the engine does not announce the variant " + variant;
  return {};
}

TChallenge ChallengeOf(const TIcsEvent &event) {
  TChallenge challenge;
  challenge.Challenger = event.White;
  // The final false is the computer flag; the caller fills it from the computer list.
  challenge.Kind = {event.GameType, event.Time, event.Increment, event.Rated, false};
  // The challenger's rating is read from the White fields and ours from the Black fields.
  challenge.OpponentRating = RatingNumber(event.WhiteRating);
  challenge.OwnRating = RatingNumber(event.BlackRating);
  challenge.Adjourned = event.Text.find("(adjourned)") != std::string::npos;
  challenge.Tournament = LowerAscii(event.Text).find("tourn") != std::string::npos;
  return challenge;
}

std::vector<TPool> PoolsInForce(const TBotSettings &settings) {
  if (!settings.Pools.empty())
    return settings.Pools;
  return {TPool{}};
}

TChallengeVerdict JudgeChallenge(const TChallenge &challenge, const TBotSettings &settings,
                                 const TOpponentHistory &history) {
  // A variant needs a pool that names it, tournament and adjourned games too:
  // the pool chooses the engine that knows the variant.
  const std::string &type = challenge.Kind.Type;
  // The variant checks run first and apply even to tournament and adjourned games, which skip
  // every check below.
  if (!IsStandardGameType(type)) {
    if (!GameRulesOf(type))
      return Declined("the rules of " + type + " are not known here");
    if (!AnyPoolPlays(PoolsInForce(settings), type))
      return Declined("no pool plays " + type);
  }
  if (challenge.Tournament || challenge.Adjourned) {
    TChallengeVerdict verdict;
    verdict.Accept = true;
    verdict.Tournament = challenge.Tournament;
    return verdict;
  }
  // Rated games look at AcceptRated and unrated games at AcceptUnrated.
  if (challenge.Kind.Rated ? !settings.AcceptRated : !settings.AcceptUnrated)
    return Declined(challenge.Kind.Rated ? "rated games are off" : "unrated games are off");
  if (Listed(settings.Block, challenge.Challenger))
    return Declined("blocked");
  // An empty allow list lets everyone pass; otherwise only the listed handles do.
  if (!settings.Allow.empty() && !Listed(settings.Allow, challenge.Challenger))
    return Declined("not on the allow list");
  const std::vector<TPool> pools = PoolsInForce(settings);
  const TPool *pool = FindPool(pools, challenge.Kind);
  if (!pool)
    return Declined("no pool for this game", NoPoolTell(settings.NoPoolTell, challenge.Kind));
  if (std::string objection = PoolObjection(*pool, challenge, history); !objection.empty())
    return Declined(std::move(objection), pool->DeclineTell);
  TChallengeVerdict verdict;
  verdict.Accept = true;
  return verdict;
}

bool ChallengeFieldsKnown(std::string_view line) {
  std::vector<std::string_view> words;
  SplitViews(line, words);
  // A trailing period is dropped, so a line that ends "5 0." reads as minutes 5, increment 0; a
  // lone "." is left and fails.
  if (!words.empty() && words.back().size() > 1 && words.back().back() == '.')
    words.back().remove_suffix(1);
  size_t at = 0;
  // take consumes one word only when it passes; at also advances past a word that fails, but a
  // failure returns false at once.
  const auto take = [&](auto isKnown) { return at < words.size() && isKnown(words[at++]); };
  const auto isHandle = [](std::string_view word) { return !word.empty() && word[0] != '('; };
  const auto isNumber = [](std::string_view word) {
    int32_t number = 0;
    return ParseInteger(word, number) && number >= 0;
  };
  if (!take(isHandle) || !take(IsRating))
    return false;
  if (at < words.size() && (words[at] == "[white]" || words[at] == "[black]"))
    ++at;
  if (!take(isHandle) || !take(IsRating) ||
      !take([](std::string_view word) { return word == "rated" || word == "unrated"; }) ||
      !take(isHandle))
    return false;
  // The word just taken after rated or unrated is the game type, kept to allow the "Loaded from
  // wild/..." tail only for "wild".
  const std::string_view type = words[at - 1];
  if (!take(isNumber) || !take(isNumber))
    return false;
  // The original code's name of a wild board, which gives the game its type.
  if (type == "wild" && at + 3 == words.size() && words[at] == "Loaded" &&
      words[at + 1] == "from" && words[at + 2].substr(0, 5) == "wild/")
    at += 3;
  if (at < words.size() && words[at] == "(adjourned)")
    ++at;
  // Any word left over, such as an unknown extra field, makes the line unknown.
  return at == words.size();
}

int RatingNumber(std::string_view rating) {
  size_t digits = 0;
  while (digits < rating.size() && rating[digits] >= '0' && rating[digits] <= '9')
    ++digits;
  const std::string_view rest = rating.substr(digits);
  // Example: "1500E" has 4 digits and the capital "E", so it gives 1500; "123456" has too many
  // digits, "1500e" has a lowercase suffix, and "----" has no digits, so each gives -1.
  if (digits == 0 || digits > 5 || rest.size() > 1 ||
      (rest.size() == 1 && (rest[0] < 'A' || rest[0] > 'Z')))
    return -1;
  return ToInt(rating.substr(0, digits), -1);
}
