#pragma once
// The server's answer to "moves N": the game's moves from its start, in the
// wording of FICS proper (headed "Movelist for game N:") or of servers on the
// original FICS code (headed by the players' line alone). Bad input gives
// false, never an exception.

#include "ics/style12.h"

#include <string>
#include <string_view>
#include <vector>

struct TListedMove {
  std::string San;
  std::string Time; // "0:01.617" or "0:01"; empty when the row gave none
};

struct TMoveListAnswer {
  int GameNo = -1; // -1 when the wording does not name it
  std::string White;
  std::string Black;
  // Some servers print the start position of a game set up from a position.
  bool HasStart = false;
  TStyle12 Start;
  std::vector<TListedMove> Moves;
  std::string Ending; // "Still in progress", "White resigns", ...
};

// The line that opens an answer about a game between these players: FICS
// proper's "Movelist for game N:" or the players' line "White (1500) vs.
// Black (UNR) --- <date>" that opens the original code's answer.
bool OpensMoveList(std::string_view line, int gameNo, std::string_view white,
                   std::string_view black);
// The answer's end: its "{Still in progress} *" line.
bool ClosesMoveList(std::string_view line);
// The whole answer, its lines without line ends or prompts. False when the
// players' line, the column heads or the closing line are missing, or a row
// does not read.
[[nodiscard]] bool ParseMoveList(const std::vector<std::string> &lines, TMoveListAnswer &answer);
