/*
 * Provides the base board model: a record started from the standard position, hooks that refuse
 * moves and premoves and show no clocks, and a result read off the record. StepTo stores a step
 * together with the position key found there, and ShownPlies honours the step only while the
 * record still holds that key at that ply. ShownPosition then either returns the live position or
 * replays the moves from the start position.
 */
#include "chess/boardmodel.h"

#include "chess/fen.h"
#include "chess/game.h"
#include "chess/movegen.h"
#include "chess/position.h"

TBoardModel::TBoardModel() {
  NewGame(Game, StandardFen);
}

bool TBoardModel::CanUserMove() {
  return false;
}

bool TBoardModel::CanPremove() {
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
  // The message is stored even when no callback is set.
  if (OnMessage)
    OnMessage(text, alert);
}

bool TBoardModel::IsWhitePly(int ply) const {
  return SideOfPly(Game, ply) == TSide::White;
}

void TBoardModel::StepTo(int plies) {
  // With 10 plies, StepTo(-3) holds ply 0, StepTo(4) holds ply 4, and StepTo(10) or more returns
  // to following the game.
  StepPlies = plies < 0 ? 0 : plies >= Game.PlyCount ? -1 : plies;
  StepKey = StepPlies < 0 ? std::string() : Game.Keys[size_t(StepPlies)];
}

int TBoardModel::ShownPlies() const {
  // A record restarted under the step (a new game in the same tab) no
  // longer holds the stepped-to position: the board follows it again.
  const bool held =
      StepPlies >= 0 && StepPlies < Game.PlyCount && Game.Keys[size_t(StepPlies)] == StepKey;
  return held ? StepPlies : Game.PlyCount;
}

TPosition TBoardModel::ShownPosition() const {
  const int plies = ShownPlies();
  // When following, the live position is returned without any replay.
  if (plies == Game.PlyCount)
    return Game.Pos;
  TPosition pos = Game.StartPos;
  // Stepped back, the moves are replayed from the start position, one MakeMove per ply up to the
  // step.
  for (int i = 0; i < plies; ++i)
    MakeMove(pos, Game.Moves[i]);
  return pos;
}
