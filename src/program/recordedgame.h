#pragma once
// A stored game shown in a game tab of its own: read from its PGN, stepped
// through like any other game, but no move can be made in it and its clocks
// stand at the times of the shown move. It belongs to no session's list, so
// closing its tab stops nothing on the server.

#include "ics/icsgame.h"

#include <string>
#include <utility>
#include <vector>

struct TStoredGame;

class TRecordedGame : public TIcsGame {
public:
  explicit TRecordedGame(TIcsSession &session);

  // Takes the first game of the PGN text; false with the reader's reason.
  [[nodiscard]] bool Load(const TStoredGame &stored, const std::string &pgn, std::string &error);

  bool CanUserMove() override;
  std::string Title() override;
  std::string TabCaption() const override;
  int64_t ClockMs(TSide side) override;
  bool LowTime(TSide side) override;
  // The tags and comments as they were read: saving the game keeps them.
  TPgnFields PgnFields() const override;

private:
  std::vector<std::pair<std::string, std::string>> Tags;
  std::vector<std::string> Comments;
  std::string Date;
  std::string TimeControlText;
  int64_t BaseMs = 0; // each side's clock before the first move
};
