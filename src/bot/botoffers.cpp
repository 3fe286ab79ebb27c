// The opponent's draw, abort and adjourn offers during a game, answered by
// the game's pool; each answer gets a console line.

#include "base/text.h"
#include "bot/bot.h"

#include <cstdlib>

namespace {

// The account's moves made so far in the game.
int OwnMovesMade(const TIcsGame &game) {
  // After an odd ply count White has moved once more than Black: 3 plies give White 2 moves and
  // Black 1.
  const int plies = game.Game.PlyCount;
  return game.MyColor() == TSide::White ? (plies + 1) / 2 : plies / 2;
}

} // namespace

// Returns the first listed game the account is playing whose opponent's handle matches, ignoring
// case; anyone else gets nullptr, so their offers are not answered.
TIcsGame *TIcsBot::GameAgainst(const std::string &opponent) const {
  for (const auto &game : Session.Games) {
    if (game->IsPlaying() && game->MyColor() &&
        LowerAscii(OpponentOf(*game)) == LowerAscii(opponent))
      return game.get();
  }
  return nullptr;
}

// The checks run in order and the first failure sets why; with DrawAfterMove 30, an offer on move
// 30 is declined and one on move 31 goes on to the score test.
bool TIcsBot::DrawAcceptable(const TIcsGame &game, const TPool &pool, std::string &why) const {
  if (!pool.AcceptDraw) {
    why = "draws are not taken in this pool";
    return false;
  }
  const int moveNumber = game.Game.Pos.FullmoveNumber;
  if (moveNumber <= pool.DrawAfterMove) {
    why = "move " + std::to_string(moveNumber) + " is too early";
    return false;
  }
  const auto score = LastScores.find(game.Serial);
  if (score == LastScores.end()) {
    why = "no score yet";
    return false;
  }
  const TUciInfo &info = score->second;
  const std::string shown = (info.ScoreIsMate ? "mate " : "score ") + std::to_string(info.Score);
  // Any mate score declines, whichever side it favours; with DrawScore 20 a score of -15 counts as
  // level and 25 does not.
  if (info.ScoreIsMate || std::llabs(info.Score) > pool.DrawScore) {
    why = shown + " is not level";
    return false;
  }
  why = shown;
  return true;
}

void TIcsBot::AnswerOffer(const TIcsEvent &event) {
  TIcsGame *game = GameAgainst(event.Player);
  if (!game)
    return;
  const TPool &pool = GamePool(*game);
  std::string what;
  std::string why;
  bool accept = false;
  switch (event.OfferKind) {
  case okDraw:
    what = "draw";
    accept = DrawAcceptable(*game, pool, why);
    break;
  case okAbort:
    what = "abort";
    // Accepted only while the account has made 0 or 1 moves.
    accept = pool.AcceptAbort && OwnMovesMade(*game) < 2;
    why = !pool.AcceptAbort ? "aborts are not taken in this pool"
          : accept          ? "before our second move"
                            : "after our second move";
    break;
  case okAdjourn:
    what = "adjourn";
    accept = pool.AcceptAdjourn;
    why = accept ? "this pool adjourns" : "this pool does not adjourn";
    break;
  // Other offer kinds get no command and no console line.
  default:
    return;
  }
  Session.SendCommand((accept ? "accept " : "decline ") + what, false);
  const std::string answer =
      std::string(accept ? "Accepted" : "Declined") + " the " + what + " offer of " + event.Player;
  Note(answer + ": " + why);
  Answered(answer + ": " + why);
}
