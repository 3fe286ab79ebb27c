#pragma once
// Where the account's moves are chosen: for each game that waits for one,
// the book's move or an engine search with the clocks less the measured lag;
// the ponder search on the opponent's time; the engine's move played on the
// server with what the store keeps of it; and the watch that keeps a search
// or a waiting game from costing the game. Whether a search may start is
// answered here and nowhere else.

#include "bot/botreporter.h"
#include "engine/book.h"
#include "engine/uciengine.h"
#include "ics/session.h"

#include <cstdint>
#include <map>
#include <string>

class TEngineHost;

class TSearchDriver {
public:
  static constexpr int64_t StopTimeoutMs = 3000;

  TSearchDriver(TIcsSession &session, TEngineHost &host, TBotReporter &reporter);
  TSearchDriver(const TSearchDriver &) = delete;
  TSearchDriver &operator=(const TSearchDriver &) = delete;

  // After every change of a server game; playing: the bot plays the account.
  void OnGameUpdate(TIcsGame &game, bool playing);
  // Earlier moves were put in front of a game's record.
  void OnHistoryAdded(const TIcsGame &game, int plies);
  void OnGameEnd(const TIcsGame &game);
  // The server refused the move sent last, in this line.
  void MoveRefused(const std::string &line);
  // The engine's lines so far.
  void ReadEngine();
  // A "stop" the engine left unanswered too long is given up.
  void CheckStop();
  // Each tick while playing: the search's watch, a search of a closed game
  // dropped, at most one new search, and the watchdog of waiting games.
  void Tick();
  void StopSearch();
  // The engine was stopped or replaced: nothing it was asked is awaited.
  void EngineGone();

  bool MustMove(const TIcsGame &game) const;
  // A search runs or one of the account's games waits for its move.
  bool MoveDue() const;
  // The "stop" time-out; -1 when no "stop" is unanswered.
  int64_t NextDeadlineMs() const;

  bool Thinking() const { return ThinkGame != nullptr; }
  bool Pondering() const { return PonderGame != nullptr; }
  const TIcsGame *ThinkingIn() const { return ThinkGame; }
  // The opponent's move pondered on, in SAN.
  const std::string &PonderMove() const { return PonderSan; }
  int StopsPending() const { return Stops; }
  const TSearchInfo &Info() const { return Search; }
  // The estimated lag of the connection in ms; -1 before the first sample.
  int64_t Lag() const { return LagMs; }
  bool BookOpen() const { return Book.IsOpen(); }
  // The analysis behind the account's last move in a game; null when the
  // engine gave no score.
  const TUciInfo *LastScore(int32_t serial) const;

private:
  // Starts the book move or the search for a game if it waits for one and
  // the engine is free; false when nothing was started.
  bool Serve(TIcsGame &game);
  bool TryBookMove(TIcsGame &game);
  void StartThinking(TIcsGame &game);
  void StartPondering(TIcsGame &game, TMove own, TMove reply);
  void PonderHit(TIcsGame &game);
  void SearchStarted(TIcsGame &game);
  void ClearSearchInfo();
  void HandleEngineLine(const std::string &line);
  void HandleInfoLine(const std::string &line);
  void PlayEngineMove(TMove move, const std::string &ponderMove);
  void MoveSent(TIcsGame &game, const std::string &fen);
  // What the store and the PGN keep of the move just sent.
  void NoteMoveFacts(TIcsGame &game, bool book) const;
  void WatchSearch();
  void EngineHung();
  void Watchdog();
  // The game still belongs to the session: a closed game is freed by it.
  bool StillListed(const TIcsGame *game, int32_t serial) const;
  std::string PositionCommand(const TIcsGame &game, const std::string &extraMoves) const;
  std::string ClockText(TIcsGame &game) const;

  TIcsSession &Session;
  TEngineHost &Host;
  TBotReporter &Reporter;

  TIcsGame *ThinkGame = nullptr;
  int32_t ThinkSerial = 0;
  std::string ThinkFen;
  int32_t NewGameId = -1;
  TSearchInfo Search;
  int32_t Stops = 0; // "stop"s sent and not answered yet
  int64_t StopTick = 0;
  int64_t SearchTick = 0;

  TIcsGame *PonderGame = nullptr;
  int32_t PonderSerial = 0;
  std::string PonderFenAfterOwn;
  std::string PonderFenExpected;
  std::string PonderSan;

  // The move sent last, for the lag sample and the store.
  int32_t MovedGameId = -1;
  int32_t MovedPly = 0;
  int64_t MovedThinkMs = 0;
  bool AwaitEcho = false;
  int64_t LagMs = -1;

  // A move sent and not yet seen in its game, by game: with several games
  // the last move alone does not tell which positions are already answered.
  struct TSentMove {
    int32_t Ply = 0;
    std::string Fen;
  };
  std::map<int32_t, TSentMove> Unanswered;
  std::map<int32_t, TUciInfo> LastScores; // by game: the info of the last own move

  TBook Book;
  std::string BookLoaded;
  int32_t NoBookGameId = -1;
};
