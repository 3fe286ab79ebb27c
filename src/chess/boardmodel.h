#pragma once
// The model behind every board and move list.

#include "chess/game.h"

#include <cstdint>
#include <functional>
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

  TGame Game;
  bool Flipped = false;
  std::string Message;
  bool MessageAlert = false;
  std::string Headline;
  std::function<void(const std::string &text, bool alert)> OnMessage;
};
