#pragma once
// Server lines straight into a session, without a connection, and what the
// session made of them.

#include "ics/classify.h"
#include "ics/session.h"

#include <string>
#include <vector>

inline void Feed(TIcsSession &session, const std::string &line) {
  TIcsEvent event;
  ClassifyLine(line, event);
  session.HandleEvent(event);
}

// The game's moves so far, in SAN.
inline std::vector<std::string> Sans(const TIcsGame &game) {
  return {game.Game.Sans.begin(), game.Game.Sans.begin() + game.Game.PlyCount};
}
