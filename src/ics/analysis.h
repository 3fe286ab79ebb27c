#pragma once
// Reading the analysis that players whisper or kibitz, and the one-line
// analysis format the program shows.

#include "chess/game.h"

#include <string>
#include <string_view>

struct TAnalysis {
  std::string Line;  // FormatAnalysis form; empty when the message is no analysis
  std::string Score; // "+0.35", "-M2", ...; may be empty
};

// "T: %s  D: %s  S: %s  nps: %s  %s", an empty part written "-".
std::string FormatAnalysis(const std::string &time, const std::string &depth,
                           const std::string &score, const std::string &nps, const std::string &pv);
TAnalysis ParseAnalysis(const TGame &game, std::string_view message);
// The variation in SAN from the position before the last move or from the
// current one, whichever reads more moves; cut at the first unreadable word.
std::string PvToSan(const TGame &game, std::string_view text);
// Centipawn words become pawns ("35" → "+0.35"); others pass with a sign.
std::string FormatScore(std::string_view word);
// Drops a move number, leading dots and trailing annotation marks.
std::string CleanMove(std::string_view word);

namespace analysiswords {
bool IsDigits(std::string_view word);
bool IsDecimal(std::string_view word);
bool IsCount(std::string_view word);
bool IsScoreToken(std::string_view word);
bool LooksLikeMove(std::string_view word);
} // namespace analysiswords
