#pragma once
// The model behind every board and move list.

#include "chess/game.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What a board, a move list and the engine player see of one game. A concrete
// game (the server game) overrides the hooks; the base model never changes
// its own record when a move is submitted.
class TBoardModel {
public:
  TBoardModel();
  virtual ~TBoardModel() = default;
  TBoardModel(const TBoardModel &) = delete;
  TBoardModel &operator=(const TBoardModel &) = delete;

  virtual bool CanUserMove();
  // Whether a move may be chosen now for the user's next turn.
  virtual bool CanPremove();
  virtual void SubmitMove(TMove m, bool byEngine);
  virtual std::string PlayerName(TSide side);
  virtual std::string Title();
  virtual bool HasClocks();
  virtual int64_t ClockMs(TSide side);
  virtual bool LowTime(TSide side);
  virtual bool IsOver();
  virtual std::string ResultText();
  virtual std::string ResultCode();
  virtual std::string MoveNote(int ply);

  void SetMessage(const std::string &text, bool alert);
  // Whether ply index `ply` was a White move.
  bool IsWhitePly(int ply) const;

  // Stepping through the record. The board shows the position after
  // ShownPlies() plies; at the last one it follows the game as moves come.
  void StepTo(int plies);
  int ShownPlies() const;
  bool SteppedBack() const { return ShownPlies() < Game.PlyCount; }
  TPosition ShownPosition() const;

  TGame Game;
  bool Flipped = false;
  std::string Message;
  bool MessageAlert = false;
  std::string Headline;
  // The move chosen for the user's next turn; the game sends or drops it when
  // the opponent's move arrives.
  std::optional<TMove> Premove;
  std::function<void(const std::string &text, bool alert)> OnMessage;

private:
  int StepPlies = -1;  // -1: following the game
  std::string StepKey; // the position key at the step
};
