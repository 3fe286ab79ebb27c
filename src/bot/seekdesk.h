#pragma once
// Where the account's seeks are handled: the pools' seeks posted while the
// account is online and idle, posted again after each of its games, held
// back while an accepted challenge's game may still come, and taken back
// when a game starts and the server kept them.

#include "bot/botreporter.h"
#include "ics/session.h"
#include "services/settings.h"

#include <cstdint>
#include <set>

class TSeekDesk {
public:
  // How long an accepted challenge holds the seeks back when no game comes of it.
  static constexpr int64_t ChallengeHoldMs = 30'000;
  // The most seeks the servers keep for one player.
  static constexpr size_t MaxSeeks = 3;

  TSeekDesk(TIcsSession &session, const TBotSettings &settings, TBotReporter &reporter)
      : Session(session), Settings(settings), Reporter(reporter) {}

  void LoggedIn();
  // Each tick while online: posts the seeks when they are due; draining:
  // none go out.
  void Post(bool draining);
  // Every server line while the bot plays: the account's own seeks as the
  // server lists them.
  void OnServerEvent(const TIcsEvent &event);
  void ChallengeAccepted();
  // A game of the account's began.
  void GameStarted();
  // A game of the account's ended: the seeks go out again.
  void GameEnded() { SeeksOut = false; }
  // The end of a challenge's hold; -1: none.
  int64_t NextDeadlineMs() const;

private:
  TIcsSession &Session;
  const TBotSettings &Settings;
  TBotReporter &Reporter;
  bool SeeksOut = false;    // this idle spell's seeks are posted (or there are none)
  bool SeeksPosted = false; // seeks were sent and not taken back yet
  bool OwnSeekSeen = false;
  std::set<int> OwnSeeks;
  int64_t ChallengeHeldUntil = -1;
};
