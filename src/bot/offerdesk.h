#pragma once
// Where the opponent's draw, abort and adjourn offers during a game are
// answered: by the game's pool and the engine's last score, each answer with
// a console line.

#include "bot/botreporter.h"
#include "ics/session.h"
#include "services/pools.h"

#include <string>

class TSearchDriver;

class TOfferDesk {
public:
  TOfferDesk(TIcsSession &session, const TSearchDriver &search, TBotReporter &reporter)
      : Session(session), Search(search), Reporter(reporter) {}

  // The game of the account's against the offer's sender; null: none.
  TIcsGame *GameOf(const TIcsEvent &offer) const;
  void Answer(const TIcsEvent &offer, const TIcsGame &game, const TPool &pool);

private:
  bool DrawAcceptable(const TIcsGame &game, const TPool &pool, std::string &why) const;

  TIcsSession &Session;
  const TSearchDriver &Search;
  TBotReporter &Reporter;
};
