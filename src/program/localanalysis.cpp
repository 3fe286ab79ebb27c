/*
 * Runs a user-chosen UCI engine as its own process to analyse positions and reports its lines
 * through the hooks. Start checks the handshake and begins with the first position. Follow sends
 * each new position and restarts the search, and Poll reads the engine's output and passes each
 * line to TakeLine. StopsPending counts the bestmoves still owed by stopped searches, so info
 * lines from an earlier position are not shown as if they were about the current one.
 */
#include "program/localanalysis.h"

#include "base/clock.h"
#include "bot/botrules.h"
#include "chess/fen.h"
#include "chess/movegen.h"

// Playing is checked first, so a user who plays while the engine holds the account gets the
// playing reason.
std::string AnalysisRefusal(bool playingNow, bool engineAccount) {
  if (playingNow)
    return "No analysis while you play: FICS forbids engine help in your own game";
  if (engineAccount)
    return "No analysis while the engine plays the account";
  return {};
}

TLocalAnalysis::TLocalAnalysis(TLineHook onLine, TEvaluationHook onEvaluation,
                               TStoppedHook onStopped)
    : OnLine(std::move(onLine)), OnEvaluation(std::move(onEvaluation)),
      OnStopped(std::move(onStopped)) {}

bool TLocalAnalysis::Start(const std::string &program, const TPosition &pos, std::string &error) {
  // Any earlier engine is ended first, and its OnStopped fires with an empty reason before the new
  // process starts.
  Stop();
  auto engine = std::make_unique<TEngine>();
  if (!engine->Start(program)) {
    error = "Cannot start " + ShortPath(program);
    return false;
  }
  // Each wait gets its own limit, so the handshake can take up to twice HandshakeTimeoutMs.
  if (!engine->WaitUciOk(HandshakeTimeoutMs) || !engine->WaitReady(HandshakeTimeoutMs)) {
    engine->Kill();
    error = "The program did not answer as a UCI engine: " + ShortPath(program);
    return false;
  }
  Engine = std::move(engine);
  // With Fen cleared, Follow cannot take pos for the position already analysed, so the first
  // search always goes out.
  Fen.clear();
  StopsPending = 0;
  Searching = false;
  Follow(pos);
  return true;
}

const std::string &TLocalAnalysis::EngineName() const {
  static const std::string none;
  return Engine ? Engine->Name() : none;
}

void TLocalAnalysis::Follow(const TPosition &pos) {
  if (!Engine)
    return;
  const std::string fen = PositionToFen(pos);
  // The same position given again, as on each redraw, leaves the running search alone.
  if (fen == Fen)
    return;
  Pos = pos;
  Fen = fen;
  TEngine::TBatch batch(*Engine);
  // Whether or not its bestmove is already on the way, one comes for it.
  if (Searching) {
    Engine->Send("stop");
    // For example, two quick moves: the first search is stopped and StopsPending becomes 1, and
    // its info lines are dropped until its bestmove brings the count back to 0.
    ++StopsPending;
  }
  Search();
}

void TLocalAnalysis::Search() {
  // Resetting the depth lets the new position's first depth be shown again.
  ShownDepth = 0;
  SearchStart = TickMs();
  Engine->Send("position fen " + Fen);
  // A position without moves gets no search: there is nothing to show.
  Searching = HasLegalMoves(Pos);
  if (Searching)
    Engine->Send("go infinite");
}

void TLocalAnalysis::Stop() {
  if (!Engine)
    return;
  Engine->Send("stop");
  Engine->Stop();
  Engine.reset();
  Fen.clear();
  if (OnStopped)
    OnStopped("");
}

void TLocalAnalysis::Poll() {
  if (!Engine)
    return;
  Engine->Poll();
  std::string line;
  // Engine is checked on each pass because a hook run by TakeLine may call Stop, which resets it.
  while (Engine && Engine->ReadLine(line))
    TakeLine(line);
  if (Engine && Engine->OutputEnded()) {
    // The name is read before reset destroys the engine.
    const std::string why = "The analysis ended: " + Engine->Name() + " stopped";
    Engine->Kill();
    Engine.reset();
    Fen.clear();
    if (OnStopped)
      OnStopped(why);
  }
}

void TLocalAnalysis::TakeLine(const std::string &line) {
  // This matches both "bestmove e2e4" and a bare "bestmove".
  if (line.compare(0, 9, "bestmove ") == 0 || line == "bestmove") {
    if (StopsPending > 0)
      --StopsPending;
    else
      Searching = false;
    return;
  }
  TUciInfo info;
  if (StopsPending > 0 || !ParseInfoLine(line, info))
    return;
  // Only exact scores of the first line are shown, and only at a depth above the last shown, so
  // each depth appears at most once.
  if (!info.HasScore || info.PV.empty() || info.Bound != 0 || info.MultiPV != 1 ||
      info.Depth <= ShownDepth)
    return;
  ShownDepth = info.Depth;
  const std::string score = EngineScoreText(info, Pos, true);
  // When the engine gives no time, the time since Search sent the position is used.
  const int64_t timeMs = info.TimeMs >= 0 ? info.TimeMs : TickMs() - SearchStart;
  if (OnLine)
    OnLine(EngineLineText(timeMs, info.Depth, score, info.Nps, EnginePvText(Pos, info.PV, 400)),
           score);
  if (OnEvaluation) {
    // The engine scores from the side to move, so the value is negated for Black: Black to move at
    // +50 gives -50 for White.
    int32_t value = info.ScoreIsMate ? (info.Score > 0 ? MateScore : -MateScore) : info.Score;
    if (Pos.SideToMove == TSide::Black)
      value = -value;
    OnEvaluation(value);
  }
}
