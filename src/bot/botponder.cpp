// Thinking on the opponent's time, and what each change of a game means for
// the search: the lag sample, a ponder hit or miss, a search gone stale.

#include "base/clock.h"
#include "bot/bot.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"

void TIcsBot::StartPondering(TIcsGame &game, TMove own, TMove reply) {
  TPosition pos = game.Game.Pos;
  MakeMove(pos, own);
  PonderFenAfterOwn = PositionToFen(pos);
  PonderSan = MoveToSan(pos, reply);
  Output("-- pondering on " + MoveNumberText(pos) + " " + PonderSan);
  MakeMove(pos, reply);
  PonderFenExpected = PositionToFen(pos);
  PonderGame = &game;
  PonderSerial = game.Serial;
  SearchPos = pos;
  ClearSearchInfo();
  {
    const TEngine::TBatch batch(*EngineProcess);
    Send(PositionCommand(game, MoveToUci(own) + " " + MoveToUci(reply)));
    Send("go ponder " + ClockText(game));
  }
  SearchTick = TickMs();
}

void TIcsBot::PonderHit(TIcsGame &game) {
  PonderGame = nullptr;
  Send("ponderhit");
  ThinkGame = &game;
  ThinkSerial = game.Serial;
  ThinkFen = PositionToFen(game.Game.Pos);
  SearchTick = TickMs();
  SearchStarted(game);
  Output("-- ponderhit");
}

void TIcsBot::OnHistoryAdded(TIcsGame &game, int plies) {
  if (MovedGameId == game.Serial)
    MovedPly += plies;
  if (FlagGameId == game.Serial && FlagPly >= 0)
    FlagPly += plies;
  const auto sent = Unanswered.find(game.Serial);
  if (sent != Unanswered.end())
    sent->second.Ply += plies;
}

void TIcsBot::OnGameUpdate(TIcsGame &game) {
  // Once the move has arrived, a take-back to its position asks for a move again.
  const auto sent = Unanswered.find(game.Serial);
  if (sent != Unanswered.end() && game.Game.PlyCount > sent->second.Ply)
    Unanswered.erase(sent);
  if (Active && game.MyColor() && game.IsPlaying() && !GamePools.count(game.Serial))
    TakeGamePool(game);
  if (!Active || !EngineProcess)
    return;
  if (AwaitEcho && game.Serial == MovedGameId && game.Game.PlyCount > MovedPly) {
    AwaitEcho = false;
    const int64_t serverMs =
        MovedPly < MaxPlies ? ParseClock(game.MoveTimes[size_t(MovedPly)]) : -1;
    // A move time in whole seconds says nothing about a lag of milliseconds.
    if (serverMs >= 0 && Session.MsClocks)
      Lag = NextLagEstimate(Lag, serverMs - MovedThinkMs);
  }
  const std::string fen = PositionToFen(game.Game.Pos);
  if (ThinkGame == &game && ThinkSerial == game.Serial && fen != ThinkFen)
    StopSearch();
  if (PonderGame == &game && PonderSerial == game.Serial) {
    if (game.IsPlaying() && fen == PonderFenExpected && game.Relation == 1)
      PonderHit(game);
    else if (!game.IsPlaying() || fen != PonderFenAfterOwn)
      StopSearch();
  }
  if (!ThinkGame && !PonderGame && StopsPending == 0 && MustMove(game) && !TryBookMove(game))
    StartThinking(game);
}
