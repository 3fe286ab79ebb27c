#pragma once
// Where the account's opponents are answered: challenges judged by the
// pools and the rules' counters, tournament pairings remembered, draw, abort
// and adjourn offers answered by the game's pool, each game's pool taken,
// the pools' seeks posted and taken back, the server's computer list read,
// and the after-game command sent.

#include "bot/botreporter.h"
#include "ics/session.h"
#include "services/pools.h"
#include "services/settings.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

class TEngineHost;
class TSearchDriver;

class TChallengeDesk {
public:
  static constexpr size_t MaxTourneyLines = 60;
  static constexpr int64_t ComputerListMs = 3'600'000;
  // How long an accepted challenge holds the seeks back when no game comes of it.
  static constexpr int64_t ChallengeHoldMs = 30'000;
  // The most seeks the servers keep for one player.
  static constexpr size_t MaxSeeks = 3;

  TChallengeDesk(TIcsSession &session, const TBotSettings &settings, TEngineHost &host,
                 const TSearchDriver &search, TBotReporter &reporter);
  TChallengeDesk(const TChallengeDesk &) = delete;
  TChallengeDesk &operator=(const TChallengeDesk &) = delete;

  // Every classified server line; pairings are remembered even while the
  // bot does not play.
  void OnServerEvent(const TIcsEvent &event, bool playing);
  // Each tick while the bot plays: what a login asks for, the hourly
  // computer list and the seeks.
  void Tick();
  // A change of a game the account plays: the first one takes the game's
  // pool, takes the seeks back and sets the engine up for it.
  void OnGameUpdate(const TIcsGame &game);
  void OnGameEnd(const TIcsGame &game, bool playing);
  // The bot stopped playing: the next start counts as a login.
  void Stopped() { WasOnline = false; }
  // Draining: challenges are declined, and neither seeks nor the after-game
  // command go out.
  void SetDraining(bool on) { Draining = on; }
  bool IsDraining() const { return Draining; }
  int64_t NextDeadlineMs() const;

  // The pool of a game the account plays; the default pool when none matched.
  const TPool &GamePool(const TIcsGame &game) const;
  // On the server's computer list, or "(C)" in the handle as written.
  bool IsComputer(const std::string &handle) const;
  bool IsTourneyOpponent(const std::string &handle) const;
  // The lines that may tell a pairing, lower case, oldest first.
  const std::deque<std::string> &TourneyLines() const { return Pairings; }

private:
  void RememberTourneyLine(const TIcsEvent &event);
  void AnswerChallenge(const TIcsEvent &event);
  void DeclineChallenge(const std::string &challenger, const TChallengeVerdict &verdict);
  void AnswerOffer(const TIcsEvent &event);
  bool DrawAcceptable(const TIcsGame &game, const TPool &pool, std::string &why) const;
  TIcsGame *GameAgainst(const std::string &opponent) const;
  TGameKind GameKindOf(const TIcsGame &game) const;
  // Once per login: the formula, the computer list; then the list hourly.
  void LoggedIn();
  void ReadComputerList(const TIcsEvent &event);
  void WatchOwnSeeks(const TIcsEvent &event);
  // Posts the pools' seeks when the account is online, idle and not waiting
  // for an accepted challenge's game.
  void PostSeeks();
  void SeeksForGame();

  TIcsSession &Session;
  const TBotSettings &Settings;
  TEngineHost &Host;
  const TSearchDriver &Search;
  TBotReporter &Reporter;

  bool Draining = false;
  std::deque<std::string> Pairings; // lower case, oldest first
  std::map<int32_t, TPool> GamePools;

  bool WasOnline = false;
  std::set<std::string> Computers; // lower case
  bool ReadingComputers = false;
  int64_t ComputerListDue = -1;

  bool SeeksOut = false;    // this idle spell's seeks are posted (or there are none)
  bool SeeksPosted = false; // seeks were sent and not taken back yet
  bool OwnSeekSeen = false;
  std::set<int> OwnSeeks;
  int64_t ChallengeHeldUntil = -1;
};
