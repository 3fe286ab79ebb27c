#include "chess/boardmodel.h"

#include "chess/fen.h"
#include "chess/game.h"
#include "chess/position.h"

TBoardModel::TBoardModel() {
  NewGame(Game, StandardFen);
}

bool TBoardModel::CanUserMove() {
  return false;
}

void TBoardModel::SubmitMove(TMove, bool) {}

std::string TBoardModel::PlayerName(TSide side) {
  return std::string(SideName(side));
}

std::string TBoardModel::Title() {
  return {};
}

bool TBoardModel::HasClocks() {
  return false;
}

int64_t TBoardModel::ClockMs(TSide) {
  return 0;
}

bool TBoardModel::LowTime(TSide) {
  return false;
}

bool TBoardModel::IsOver() {
  return GameResultOf(Game) != grNone;
}

std::string TBoardModel::ResultText() {
  return ResultTextOf(GameResultOf(Game));
}

std::string TBoardModel::ResultCode() {
  return ResultCodeOf(GameResultOf(Game));
}

std::string TBoardModel::MoveNote(int) {
  return {};
}

void TBoardModel::SetMessage(const std::string &text, bool alert) {
  Message = text;
  MessageAlert = alert;
  if (OnMessage)
    OnMessage(text, alert);
}

bool TBoardModel::IsWhitePly(int ply) const {
  return SideOfPly(Game, ply) == TSide::White;
}
