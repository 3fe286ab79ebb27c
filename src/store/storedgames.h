#pragma once
// Reading games back from the store: the latest ones, those to export, and
// what the account's record against one opponent looks like.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TGameStore;

struct TStoredGame {
  int64_t Id = 0;
  std::string White;
  std::string Black;
  std::string Type;
  bool Rated = false;
  std::string TimeControl;
  std::string Result; // empty while the game runs
  std::string Reason;
  int64_t StartTime = 0;
  std::string Pgn; // empty for a game that was not finished
};

struct TGameFilter {
  int64_t SinceUnix = 0;
  std::string Opponent; // empty: any; compared without case
  int32_t Limit = -1;   // the newest so many; -1: all
};

// Oldest first, or newest first with a limit.
std::vector<TStoredGame> StoredGames(TGameStore &store, const TGameFilter &filter);

// How the account has fared with one opponent, for the challenge rules.
struct TOpponentRecord {
  int GamesLastDay = 0;
  // Games in a row against this opponent at the end of the account's history.
  int ConsecutiveGames = 0;
  int AbortsLastWeek = 0;
  int DisconnectsLastWeek = 0;
  int DeclinedChallenges = 0;
};

TOpponentRecord OpponentRecord(TGameStore &store, std::string_view handle, int64_t nowUnixSeconds);
