#pragma once
// Whom the computer account plays: the answer to a challenge from the pools,
// the block and allow lists, the rating bounds and what is known of the
// challenger's past games. Pure functions, tested on their own.

#include "ics/events.h"
#include "services/pools.h"
#include "services/settings.h"

#include <string>
#include <string_view>
#include <vector>

// The challenger's games with the account, as the game store counts them.
struct TOpponentHistory {
  int GamesLastDay = 0;
  int ConsecutiveGames = 0; // the latest games in a row against this opponent
  int AbortsLastWeek = 0;
  int DisconnectsLastWeek = 0;
};

// A challenge as the server announced it.
struct TChallenge {
  std::string Challenger;
  TGameKind Kind;
  int OpponentRating = -1; // -1: unrated or not shown
  int OwnRating = -1;
  bool Adjourned = false;
  bool Tournament = false; // a remembered pairing or the announcement names a tournament
};

struct TChallengeVerdict {
  bool Accept = false;
  bool Tournament = false;
  std::string Reason; // why it was declined
  std::string Tell;   // the polite tell to the challenger; empty: none
};

// What an engine announced of the variants it plays: the choices of its
// UCI_Variant option and whether it has UCI_Chess960.
struct TEngineVariants {
  std::vector<std::string> Variants;
  bool Chess960 = false;
};

// Why an engine that announced `engine` cannot play a game of this server
// type; empty when it can. Orthodox types need nothing of it.
std::string VariantObjection(std::string_view gameType, const TEngineVariants &engine);

// The challenge of a classified "Challenge:" line; whether the challenger is
// a computer or a paired tournament opponent is for the caller to add.
TChallenge ChallengeOf(const TIcsEvent &event);

// The pools in force: the file's, or without any one pool for every game
// under the engine settings.
std::vector<TPool> PoolsInForce(const TBotSettings &settings);

TChallengeVerdict JudgeChallenge(const TChallenge &challenge, const TBotSettings &settings,
                                 const TOpponentHistory &history);

// The words of a "Challenge:" line after the prefix are all known: two
// players with ratings, an optional colour, rated or unrated, type, minutes,
// increment and at most "(adjourned)". Anything more might change the game
// and is not accepted on a guess.
bool ChallengeFieldsKnown(std::string_view line);

// "1500", "1500E", "1500P": the number; "----", "++++" or anything else: -1.
int RatingNumber(std::string_view rating);
