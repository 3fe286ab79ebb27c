#pragma once
// Reading PGN text back: the tags, the moves of the main line resolved against
// the legal moves, the comment after each move and the result, for every
// game of the text. Variations, NAGs and escape lines are passed over.

#include "chess/game.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TPgnGame {
  // In the order they were read.
  std::vector<std::pair<std::string, std::string>> Tags;
  TGame Game;
  // Comments[i] follows ply i; several after one ply are joined by a blank.
  std::vector<std::string> Comments;
  std::string Result = "*"; // the movetext's termination

  // The value of the first tag of that name; empty when there is none.
  std::string Tag(std::string_view name) const;
};

// Appends the games of the text to games. At the first thing that cannot be
// read, false with the game's number (from 1), the move and the reason in
// error; the games read before it stay.
[[nodiscard]] bool ReadPgn(std::string_view text, std::vector<TPgnGame> &games, std::string &error);

// The clock of a "[%clk 0:04:51]" command in a comment, in milliseconds
// (fractions of a second are kept).
std::optional<int64_t> ClockOfComment(std::string_view comment);
