// The variant side of a server game: its rules and its pieces in hand.
#include "chess/fen.h"
#include "ics/session.h"

namespace {

void FillHand(std::array<uint8_t, 6> &hand, const std::string &letters) {
  hand = {};
  for (char letter : letters) {
    const size_t kind = PieceLetters.find(letter);
    if (kind >= ptPawn && kind <= ptQueen && hand[kind] < 255)
      ++hand[kind];
  }
}

} // namespace

void TIcsGame::SetGameType(const std::string &type) {
  GameType = type;
  const std::optional<TGameRules> kind = GameRulesOf(type);
  if (!kind && !type.empty())
    Session.Notice("Game " + std::to_string(GameNo) + ": the rules of \"" + type +
                   "\" are not known here; the board keeps those of standard chess");
  const TGameRules rules = kind.value_or(TGameRules{});
  const bool changed = rules.Variant != Rules.Variant || rules.Chess960 != Rules.Chess960;
  Rules = rules;
  if (!changed)
    return;
  if (Game.PlyCount == 0) {
    NewGame(Game, Game.StartFen, Rules.Variant, Rules.Chess960);
    return;
  }
  // Told late, in the middle of a followed game: the moves so far stay.
  for (TPosition *pos : {&Game.StartPos, &Game.Pos}) {
    pos->Variant = Rules.Variant;
    pos->Chess960 |= Rules.Chess960;
  }
}

void TIcsGame::TakeHoldings(const std::string &white, const std::string &black) {
  TPosition &pos = Game.Pos;
  FillHand(pos.Hand[TSide::White], white);
  FillHand(pos.Hand[TSide::Black], black);
  const int plies = Game.PlyCount;
  if (plies == 0) {
    Game.StartPos.Hand = pos.Hand;
    if (Game.StartFen != StandardFen)
      Game.StartFen = PositionToFen(Game.StartPos);
  }
  Game.Keys[size_t(plies)] = PositionKey(pos);
}

void TIcsSession::HoldingsEvent(const TIcsEvent &event) {
  TIcsGame *game = FindGame(event.GameNo);
  const std::string where = "Game " + std::to_string(event.GameNo) + ": ";
  if (!game || game->Ended) {
    Notice(where + "pieces in hand for a game that is not on a board here are ignored");
    return;
  }
  // The server sends these for crazyhouse alone, so a game whose type was
  // never told is one.
  if (game->GameType.empty() && game->Rules.Variant == TVariant::Standard)
    game->SetGameType("crazyhouse");
  if (game->Rules.Variant != TVariant::Crazyhouse) {
    Notice(where + "pieces in hand for a " + game->GameType + " game are ignored");
    return;
  }
  game->TakeHoldings(event.White, event.Black);
  if (OnGameUpdate)
    OnGameUpdate(*game);
}
