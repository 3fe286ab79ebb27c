#pragma once
// The user's own engine analysing the position a board shows of an observed
// or examined game: a process of its own beside the engine player's, told
// each new position, its lines handed out in the engine pane's form.

#include "chess/position.h"
#include "engine/uciengine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Why analysis may not run now, as the user reads it; empty when it may.
std::string AnalysisRefusal(bool playingNow, bool engineAccount);

class TLocalAnalysis {
public:
  static constexpr int64_t HandshakeTimeoutMs = 10'000;

  // A new depth reached: its line and score ("+0.31"), from White's side.
  using TLineHook = std::function<void(const std::string &text, const std::string &score)>;
  // The evaluation in centipawns from White's side; a mate is ±MateScore.
  using TEvaluationHook = std::function<void(int32_t whiteCentipawns)>;
  // The analysis ended: why is empty when it was asked to, else names the
  // engine that ended on its own.
  using TStoppedHook = std::function<void(const std::string &why)>;

  // Each notification may be left empty.
  TLocalAnalysis(TLineHook onLine, TEvaluationHook onEvaluation, TStoppedHook onStopped);

  // Starts the engine program (a found file) and analyses pos. False with
  // the reason when the engine would not start or answer.
  bool Start(const std::string &program, const TPosition &pos, std::string &error);
  // The search moves to pos; the position it already analyses changes nothing.
  void Follow(const TPosition &pos);
  // Ends the search and the engine.
  void Stop();
  bool Running() const { return Engine != nullptr; }
  const std::string &EngineName() const;

  // Reads what the engine wrote; never waits.
  void Poll();
  int WakeDescriptor() const { return Engine ? Engine->OutputDescriptor() : -1; }
  int64_t NextDeadlineMs() const { return Engine ? Engine->NextDeadlineMs() : -1; }

  static constexpr int32_t MateScore = 100'000;

private:
  void Search();
  TLineHook OnLine;
  TEvaluationHook OnEvaluation;
  TStoppedHook OnStopped;
  void TakeLine(const std::string &line);

  std::unique_ptr<TEngine> Engine;
  TPosition Pos;
  std::string Fen;
  bool Searching = false; // the search of Pos has not sent its bestmove
  int StopsPending = 0;   // bestmoves still owed by searches that were stopped
  int32_t ShownDepth = 0;
  int64_t SearchStart = 0;
};
