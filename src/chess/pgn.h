#pragma once
// PGN text of a game record.

#include "chess/game.h"

#include <string>
#include <utility>
#include <vector>

// The Site tag of every PGN the program writes.
void SetPgnSite(std::string site);
const std::string &PgnSite();
// The tags of one game; Extra follow the seven standard ones in their order.
struct TPgnHeader {
  std::string Event;
  std::string Site;
  std::string White;
  std::string Black;
  std::string Result;
  std::vector<std::pair<std::string, std::string>> Extra;
  std::string Date{}; // "2026.12.17"; empty: today
};

// PGN with CR LF line ends; comments[i] belongs to ply i and may be missing.
std::string WritePgn(const TGame &game, const TPgnHeader &header,
                     const std::vector<std::string> &comments);
// The same with the program-wide Site and no further tags.
std::string WritePgn(const TGame &game, const std::string &white, const std::string &black,
                     const std::string &event, const std::string &result,
                     const std::vector<std::string> &comments);
