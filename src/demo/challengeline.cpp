/*
 * Formats a challenge announcement. For the original server, a "wild/" type is shortened to "wild"
 * and the full type moves to a backslash continuation line after "Loaded from".
 */
#include "demo/challengeline.h"

namespace fakefics {

std::vector<std::string> TChallengeLine::Lines(bool originalServer) const {
  const bool wildBoard = Type.compare(0, 5, "wild/") == 0;
  const std::string line = "Challenge: " + Challenger + " (" + ChallengerRating + ") " +
                           Challenged + " (" + ChallengedRating + ") " +
                           (Rated ? "rated " : "unrated ") +
                           (originalServer && wildBoard ? "wild" : Type) + " " +
                           std::to_string(Minutes) + " " + std::to_string(Increment);
  if (originalServer && wildBoard)
    return {line + " Loaded from", "\\   " + Type + "."};
  return {line + "."};
}

} // namespace fakefics
