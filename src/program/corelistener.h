#pragma once
// What the program core tells its front (the window or the headless runner)
// and the two things it asks it. Every hook has a body that does nothing, so
// a front overrides only what it shows.

#include "chess/position.h"

#include <cstdint>
#include <string>

struct TIcsChat;
class TIcsGame;
struct TIcsEvent;
struct TPendingOffer;

class TCoreListener {
public:
  virtual ~TCoreListener() = default;

  // Status messages at the left of the status line; alert marks a warning.
  virtual void OnStatusMessage(const std::string &text, bool alert);
  // The composed status line changed (shown at most every 50 ms).
  virtual void OnStatusLine(const std::string &line);
  virtual void OnChatLine(TIcsChat &chat, const std::string &text);
  virtual void OnChatAdded(TIcsChat &chat);
  // Every classified server line, after the session and the engine player.
  virtual void OnServerEvent(const TIcsEvent &event);
  virtual void OnEngineLine(const std::string &text, const std::string &score);
  // After the core's own handling of a changed or ended game.
  virtual void OnGameUpdate(TIcsGame &game);
  virtual void OnGameEnded(TIcsGame &game);
  // A game leaves: the server took it away, or the user's next game replaces it.
  virtual void OnGameGone(TIcsGame &game);
  // Earlier moves were put in front of the game's record (plies of them).
  virtual void OnHistoryAdded(TIcsGame &game, int plies);
  virtual void OnEngineReport(TIcsGame &game, TSide side, const std::string &text,
                              const std::string &score);
  // True with the answer filled in; false: nothing to answer with.
  virtual bool OnPasswordPrompt(const std::string &prompt, std::string &password);
  virtual bool OnLoginPrompt(const std::string &prompt, std::string &name);
  // The session's state changed (after the password was stored and the
  // engine account applied).
  virtual void OnStateShown();
  // The status message of a new session state, or of the engine account
  // switched off: what was said in an earlier state no longer holds.
  virtual void OnStateMessage(const std::string &text);
  // A challenge or an offer now waits for the user (its sound is requested).
  virtual void OnOfferArrived(const TPendingOffer &offer);
  // The challenges and offers waiting for the user changed.
  virtual void OnOffersChanged();
  // The user's own analysis reached a new depth: its line and score
  // ("+0.31"), and the evaluation in centipawns from White's side.
  virtual void OnAnalysisLine(const std::string &text, const std::string &score);
  virtual void OnEvaluation(int32_t whiteCentipawns);
  // The analysis ended: why is empty when it was asked to, else names the
  // engine that ended on its own.
  virtual void OnAnalysisStopped(const std::string &why);
  // Around starting the engine, which may take a while: true before, false after.
  virtual void OnBusy(bool busy);

  // The front repaints a running clock on the 50 ms gate.
  virtual bool ShowsRunningClock() const;
  // The game is the one in the front's selected tab (every game counts as
  // selected where there are no tabs).
  virtual bool IsSelectedGame(const TIcsGame &game) const;
};
