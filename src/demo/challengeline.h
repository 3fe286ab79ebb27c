#pragma once
// A challenge as the servers announce it to the challenged player.

#include <string>
#include <vector>

namespace fakefics {

// Change the fields a test cares about.
struct TChallengeLine {
  std::string Challenger = "Challenger";
  std::string ChallengerRating = "1500"; // "----" for an unrated player
  std::string Challenged = "OstrelBot";
  std::string ChallengedRating = "1700";
  bool Rated = false;
  std::string Type = "blitz"; // a wild board as "wild/1"
  int Minutes = 3;
  int Increment = 0;

  // FICS proper names a wild board in the type. The original code calls it
  // "wild", names the board after "Loaded from" and wraps that name onto a
  // continuation line of its own.
  std::vector<std::string> Lines(bool originalServer) const;
};

} // namespace fakefics
