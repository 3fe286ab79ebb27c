/*
 * Wires the engine player's parts to one session and forwards the main loop's ticks and the
 * session's notifications to them. Playing gates most of the work: while it is false, only the
 * engine host and the search driver are polled and their deadlines counted, so a search that is
 * still stopping or an engine that has died is dealt with. Activate and Deactivate also switch the
 * session's flags and the server's computer mark.
 */
#include "bot/bot.h"

#include "bot/botrules.h"

TIcsBot::TIcsBot(TIcsSession &session)
    : Session(session), Reporter(session), Host(session, BotSettings, Reporter, Search),
      Search(session, Host, Reporter), Desk(session, BotSettings, Host, Search, Reporter),
      Clock(session) {}

TIcsBot::~TIcsBot() {
  // Deactivate runs first, so the search stops and the server hears "set computer 0" before the
  // engine goes.
  Deactivate();
  Host.Stop();
}

bool TIcsBot::Activate() {
  // When the engine cannot start, nothing is switched on and Playing stays false.
  if (!Host.Start())
    return false;
  Playing = true;
  Session.EnginePlays = true;
  SetComputer(true);
  Desk.SetDraining(false);
  Session.HoldResumes = false;
  Reporter.Status(Host.Name() + " plays your games", false);
  return true;
}

void TIcsBot::StopAfterThisGame() {
  Desk.SetDraining(true);
  Session.HoldResumes = true;
}

void TIcsBot::Deactivate() {
  Search.StopSearch();
  Playing = false;
  Desk.Stopped();
  Session.EnginePlays = false;
  SetComputer(false);
}

void TIcsBot::SetComputer(bool on) {
  // Only hosts given as a URL with "://" get the command, and only while online.
  if (Session.Address.Host.find("://") != std::string::npos && Session.State == ssOnline)
    Session.SendCommand(on ? "set computer 1" : "set computer 0", false);
}

void TIcsBot::Poll() {
  // The engine's lines are read before its death is checked, so output written just before it
  // ended is still used.
  Search.ReadEngine();
  TEngine *engine = Host.Engine();
  if (engine && (!engine->Running() || engine->OutputEnded())) {
    // An engine that closed its output while alive is as good as gone.
    if (!Playing) {
      // When not playing, a dead engine is removed rather than restarted.
      engine->Kill();
      Host.Stop();
      Reporter.Status("The engine stopped", true);
      return;
    }
    Host.Restart("The engine stopped");
  }
  Search.CheckStop();
  if (!Playing)
    return;
  Desk.Tick();
  Search.Tick();
  // A draining bot switches itself off once the session plays no game.
  if (Desk.IsDraining() && !Session.PlayingNow())
    Deactivate();
  Clock.Tick();
}

int TIcsBot::WakeDescriptor() const {
  return Host.Engine() ? Host.Engine()->OutputDescriptor() : -1;
}

int64_t TIcsBot::NextDeadlineMs() const {
  int64_t next = Host.NextDeadlineMs();
  Earliest(next, Search.NextDeadlineMs());
  // The supervisor, clock and desk deadlines matter only while playing.
  if (!Playing)
    return next;
  Earliest(next, Host.Supervisor().NextDeadlineMs());
  Earliest(next, Clock.NextDeadlineMs());
  Earliest(next, Desk.NextDeadlineMs());
  return next;
}

void TIcsBot::OnGameUpdate(TIcsGame &game) {
  if (Playing)
    Desk.OnGameUpdate(game);
  // The search driver hears every update, with the Playing flag, even when the desk does not.
  Search.OnGameUpdate(game, Playing);
}

void TIcsBot::OnGameEnd(TIcsGame &game) {
  Search.OnGameEnd(game);
  Desk.OnGameEnd(game, Playing);
}

void TIcsBot::OnHistoryAdded(TIcsGame &game, int plies) {
  Search.OnHistoryAdded(game, plies);
  Clock.OnHistoryAdded(game, plies);
}

void TIcsBot::OnServerEvent(const TIcsEvent &event) {
  // 13 is the length of "Illegal move ", so only lines that start with it count.
  if (Playing && event.Kind == ieLine && event.Text.compare(0, 13, "Illegal move ") == 0)
    Search.MoveRefused(event.Text);
  Desk.OnServerEvent(event, Playing);
}

std::string TIcsBot::StatusText() const {
  if (!Playing || !Host.Engine())
    return {};
  return TBotReporter::StatusText(Host.Name(), Search);
}
