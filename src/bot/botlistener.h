#pragma once
// What the engine player tells its owner, and the one thing it asks: the
// owner implements the hooks it cares for and hands the bot one listener.

#include "bot/challengerules.h"

#include <string>

class TBotListener {
public:
  virtual ~TBotListener() = default;

  // A status message; alert marks a problem.
  virtual void OnStatus(const std::string & /*text*/, bool /*alert*/) {}
  // A line for the engine output pane; score is set for analysis lines.
  virtual void OnOutput(const std::string & /*text*/, const std::string & /*score*/) {}
  // How the rules answered a challenge or an offer, in one sentence.
  virtual void OnAnswered(const std::string & /*text*/) {}
  // A challenge the rules turned down, for the opponent's record.
  virtual void OnChallengeDeclined(const std::string & /*handle*/) {}
  // The challenger's past games with the account; none known by default.
  virtual TOpponentHistory OpponentHistory(const std::string & /*handle*/) { return {}; }
};
