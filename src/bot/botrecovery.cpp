// An unattended account keeps playing when its engine fails: a crashed,
// silent or deaf engine is replaced within a budget, a search that would
// lose on time is cut short, and a game nobody answers is noticed. Past the
// budget the account resigns (or aborts, or waits) instead of sitting out
// its clock.

#include "base/clock.h"
#include "bot/bot.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"

void TIcsBot::Alert(const std::string &text) {
  Session.AddChatLine(Session.Console(), "-- " + text, 0);
  Status(text, true);
}

void TIcsBot::RestartEngine(const std::string &reason) {
  if (EngineProcess)
    EngineProcess->Kill();
  StopEngine();
  if (!Supervisor.TakeRestart(TickMs())) {
    GiveUpEngine(reason + ": " + std::to_string(TEngineSupervisor::MaxRestarts) +
                 " restarts in 10 minutes, no more");
    return;
  }
  if (!StartEngine()) {
    GiveUpEngine(reason + " and did not start again");
    return;
  }
  Alert(reason + ": started again (" + std::to_string(Supervisor.RestartsInWindow()) + " of " +
        std::to_string(TEngineSupervisor::MaxRestarts) + ")");
}

void TIcsBot::GiveUpEngine(const std::string &why) {
  StopEngine();
  Alert(why);
  for (const auto &game : Session.Games) {
    if (!game->IsPlaying() || !game->MyColor())
      continue;
    const std::string number = std::to_string(game->GameNo);
    if (Settings.WhenEngineFails == TEngineFailure::Wait) {
      Alert("No engine: waiting in game " + number);
    } else if (game->Game.PlyCount < 2) {
      Session.SendCommand("abort", false);
      Alert("No engine: game " + number + " aborted");
    } else {
      Session.SendCommand("resign", false);
      Alert("No engine: game " + number + " resigned");
    }
  }
}

void TIcsBot::SearchStarted(TIcsGame &game) {
  const bool timed = game.ClockRunning && (game.InitialTime > 0 || game.Increment > 0);
  // An untimed game, or a clock that does not run yet, has no floor to reach.
  const std::optional<TSide> mine = game.MyColor();
  const int64_t own = timed && mine ? game.ClockMs(*mine) : int64_t(1) << 50;
  Supervisor.SearchStarted(TickMs(), own, int64_t(game.InitialTime) * 60'000);
}

void TIcsBot::WatchSearch() {
  if (!ThinkGame || !EngineProcess)
    return;
  switch (Supervisor.CheckSearch(TickMs())) {
  case TEngineSupervisor::vdFine:
    break;
  case TEngineSupervisor::vdStop:
    Output("-- the search is stopped: the engine is silent or the clock runs low");
    Send("stop");
    break;
  case TEngineSupervisor::vdKill:
    EngineHung();
    break;
  }
}

void TIcsBot::EngineHung() {
  TIcsGame *game = StillListed(ThinkGame, ThinkSerial) ? ThinkGame : nullptr;
  TMove move;
  const std::string first = LastInfo.PV.substr(0, LastInfo.PV.find(' '));
  if (game && game->IsPlaying() && game->Relation == 1 &&
      PositionToFen(game->Game.Pos) == ThinkFen && !first.empty() &&
      ParseMove(game->Game.Pos, first, move)) {
    Output("-- the engine did not answer \"stop\": playing the first move of its line");
    PlayEngineMove(move, "");
  }
  ThinkGame = nullptr;
  RestartEngine("The engine did not answer");
}

void TIcsBot::Watchdog() {
  const int64_t now = TickMs();
  for (const auto &game : Session.Games) {
    TIcsGame &played = *game;
    if (!played.IsPlaying() || played.Relation != 1 || !HasLegalMoves(played.Game.Pos)) {
      Supervisor.Forget(played.Serial);
      continue;
    }
    const std::string fen = PositionToFen(played.Game.Pos);
    // An unanswered "stop" has its own time-out, after which a search starts.
    const bool served = (ThinkGame == &played && ThinkFen == fen) || StopsPending > 0;
    if (!Supervisor.WatchdogDue(played.Serial, fen, served, now))
      continue;
    Output("-- nothing answered game " + std::to_string(played.GameNo) + " for 2 s: searching");
    if (PonderGame == &played)
      StopSearch();
    Unanswered.erase(played.Serial);
    if (!ThinkGame && !PonderGame && StopsPending == 0 && EngineProcess && !TryBookMove(played))
      StartThinking(played);
  }
}
