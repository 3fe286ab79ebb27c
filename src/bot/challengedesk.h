#pragma once
// Where a challenge is answered: judged by the pools and the rules'
// counters, with tournament pairings remembered and the server's computer
// list read to tell computers from humans. It also takes each game's pool
// (and the engine set up for it), sends the after-game command, and hands
// the seeks and the offers to their desks.

#include "bot/botreporter.h"
#include "bot/offerdesk.h"
#include "bot/seekdesk.h"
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
  TGameKind GameKindOf(const TIcsGame &game) const;
  // Once per login: the formula, the computer list; then the list hourly.
  void LoggedIn();
  void ReadComputerList(const TIcsEvent &event);

  TIcsSession &Session;
  const TBotSettings &Settings;
  TEngineHost &Host;
  TBotReporter &Reporter;
  TSeekDesk Seeks;
  TOfferDesk Offers;

  bool Draining = false;
  std::deque<std::string> Pairings; // lower case, oldest first
  std::map<int32_t, TPool> GamePools;

  bool WasOnline = false;
  std::set<std::string> Computers; // lower case
  bool ReadingComputers = false;
  int64_t ComputerListDue = -1;
};
