#pragma once
// PGN text of a game record.

#include "chess/game.h"

#include <string>
#include <vector>

// The Site tag of every PGN the program writes.
void SetPgnSite(std::string site);
const std::string &PgnSite();
// PGN with CR LF line ends; comments[i] belongs to ply i and may be missing.
std::string WritePgn(const TGame &game, const std::string &white, const std::string &black,
                     const std::string &event, const std::string &result,
                     const std::vector<std::string> &comments);
