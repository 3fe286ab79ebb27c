#pragma once
// The engine player: while active, a UCI engine on this computer plays every
// game in which it is the user's move on the server, as a computer account.
// A thin front over its parts: the search driver chooses and sends the
// moves, the engine host starts and restarts the engine, the challenge desk
// answers challenges (with the seek and offer desks beside it), the clock
// watch claims flags and the reporter tells the owner's listener. Driven by
// Poll on the main loop's tick and by the session's notifications;
// everything runs on the caller's thread and only starting the engine waits
// (the handshakes).

#include "bot/botlistener.h"
#include "bot/botreporter.h"
#include "bot/challengedesk.h"
#include "bot/clockwatch.h"
#include "bot/enginehost.h"
#include "bot/searchdriver.h"
#include "ics/session.h"
#include "services/settings.h"

#include <cstdint>
#include <string>

class TIcsBot {
public:
  explicit TIcsBot(TIcsSession &session);
  ~TIcsBot();
  TIcsBot(const TIcsBot &) = delete;
  TIcsBot &operator=(const TIcsBot &) = delete;

  // The owner's listener, set once; null: nobody listens.
  void SetListener(TBotListener *listener) { Reporter.SetListener(listener); }
  TBotListener &Listener() const { return Reporter.Listener(); }
  const TBotSettings &Settings() const { return BotSettings; }
  void SetSettings(const TBotSettings &settings) { BotSettings = settings; }

  // Starts the engine; on success the bot plays.
  bool Activate();
  // Stops the search; the engine keeps running.
  void Deactivate();
  bool Active() const { return Playing; }
  // Drains: from now on challenges are declined, no after-game command or
  // resume goes out, and the bot switches itself off once none of the
  // account's games runs.
  void StopAfterThisGame();
  bool StoppingAfterGame() const { return Desk.IsDraining(); }
  void StopSearch() { Search.StopSearch(); }

  // The main loop's tick: the engine's lines, at most one new search, flags
  // and the keep-alive.
  void Poll();
  // Readable when the engine has written something or ended; -1 without one.
  int WakeDescriptor() const;
  // The earliest TickMs() time at which Poll has something to do though
  // nothing arrives: the engine's polling, the "stop" time-out, the
  // opponent's flag, the keep-alive; -1 when nothing is due.
  int64_t NextDeadlineMs() const;
  // After every change of a server game.
  void OnGameUpdate(TIcsGame &game);
  // When a server game has ended.
  void OnGameEnd(TIcsGame &game);
  // Earlier moves were put in front of a game's record: the plies kept for
  // it move up with its moves.
  void OnHistoryAdded(TIcsGame &game, int plies);
  // Every classified server line.
  void OnServerEvent(const TIcsEvent &event);

  // "Engine8 thinking d14 +0.42  lag 85 ms"; empty while not playing.
  std::string StatusText() const;
  // A search runs or one of the account's games waits for its move.
  bool MoveDue() const { return Search.MoveDue(); }
  std::string EngineName() const { return Host.Name(); }

  TEngineHost &EngineHost() { return Host; }
  const TEngineHost &EngineHost() const { return Host; }
  const TSearchDriver &SearchDriver() const { return Search; }
  const TChallengeDesk &ChallengeDesk() const { return Desk; }

private:
  // Tells a server that marks computer accounts whether the engine plays.
  void SetComputer(bool on);

  TIcsSession &Session;
  TBotSettings BotSettings;
  bool Playing = false;
  TBotReporter Reporter;
  TEngineHost Host;
  TSearchDriver Search;
  TChallengeDesk Desk;
  TClockWatch Clock;
};
