/*
 * Answers an opponent's draw, abort or adjourn offer in one of the account's games. GameOf finds
 * the game by the sender's name, compared without ASCII case. Answer decides by the pool's Accept
 * flags and, for draws, also by the move number and the last score the search driver kept for that
 * game. It then sends "accept" or "decline" to the server and hands the answer with its reason to
 * both the console note and the reporter's answer record.
 */
#include "bot/offerdesk.h"

#include "base/text.h"
#include "bot/botrules.h"
#include "bot/searchdriver.h"

#include <cstdlib>

namespace {

// The account's moves made so far in the game.
int OwnMovesMade(const TIcsGame &game) {
  const int plies = game.Game.PlyCount;
  // White moves first, so after 5 plies White has made (5+1)/2 = 3 moves and Black 5/2 = 2.
  return game.MyColor() == TSide::White ? (plies + 1) / 2 : plies / 2;
}

} // namespace

TIcsGame *TOfferDesk::GameOf(const TIcsEvent &offer) const {
  const std::string opponent = LowerAscii(offer.Player);
  for (const auto &game : Session.Games) {
    // Only games being played with a known colour count, and the first match wins.
    if (game->IsPlaying() && game->MyColor() && LowerAscii(OpponentOf(*game)) == opponent)
      return game.get();
  }
  return nullptr;
}

bool TOfferDesk::DrawAcceptable(const TIcsGame &game, const TPool &pool, std::string &why) const {
  if (!pool.AcceptDraw) {
    why = "draws are not taken in this pool";
    return false;
  }
  const int moveNumber = game.Game.Pos.FullmoveNumber;
  // Offers up to and including DrawAfterMove are declined; with DrawAfterMove 30, move 31 is the
  // first that can be accepted.
  if (moveNumber <= pool.DrawAfterMove) {
    why = "move " + std::to_string(moveNumber) + " is too early";
    return false;
  }
  const TUciInfo *info = Search.LastScore(game.Serial);
  if (!info) {
    why = "no score yet";
    return false;
  }
  const std::string shown = (info->ScoreIsMate ? "mate " : "score ") + std::to_string(info->Score);
  // A mate score is declined whatever its value; any other score must be within DrawScore either
  // way, e.g. -15 passes a DrawScore of 20 and 25 does not.
  if (info->ScoreIsMate || std::llabs(info->Score) > pool.DrawScore) {
    why = shown + " is not level";
    return false;
  }
  why = shown;
  return true;
}

void TOfferDesk::Answer(const TIcsEvent &offer, const TIcsGame &game, const TPool &pool) {
  std::string what;
  std::string why;
  bool accept = false;
  switch (offer.OfferKind) {
  case okDraw:
    what = "draw";
    accept = DrawAcceptable(game, pool, why);
    break;
  case okAbort:
    what = "abort";
    // Aborts are taken only while the account has made fewer than two moves, i.e. at most one.
    accept = pool.AcceptAbort && OwnMovesMade(game) < 2;
    why = !pool.AcceptAbort ? "aborts are not taken in this pool"
          : accept          ? "before our second move"
                            : "after our second move";
    break;
  case okAdjourn:
    what = "adjourn";
    accept = pool.AcceptAdjourn;
    why = accept ? "this pool adjourns" : "this pool does not adjourn";
    break;
  // Other offer kinds get neither a reply to the server nor a report.
  default:
    return;
  }
  Session.SendCommand((accept ? "accept " : "decline ") + what, false);
  const std::string answer =
      std::string(accept ? "Accepted" : "Declined") + " the " + what + " offer of " + offer.Player;
  Reporter.Note(answer + ": " + why);
  Reporter.Answered(answer + ": " + why);
}
