/*
 * Runs the engine's searches for the account's games. It picks a game that needs a move and plays
 * a book move or starts a search, reads the engine's lines, plays its bestmove and may ponder on
 * the predicted reply. A search is held as a game pointer plus serial, checked against
 * Session.Games before use. Unanswered keeps, per game, the ply and position a move was sent from
 * until the server shows it, so that position is not searched twice. Stops counts "stop" commands
 * whose bestmove is still owed; those bestmoves are dropped. Tick runs the supervisor's checks,
 * serving and the watchdog.
 */
#include "bot/searchdriver.h"

#include "base/clock.h"
#include "base/text.h"
#include "bot/botrules.h"
#include "bot/enginehost.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"

#include <algorithm>
#include <optional>

TSearchDriver::TSearchDriver(TIcsSession &session, TEngineHost &host, TBotReporter &reporter)
    : Session(session), Host(host), Reporter(reporter) {}

// Both pointer and serial must match, so a kept pointer is used only while it still names the same
// listed game.
bool TSearchDriver::StillListed(const TIcsGame *game, int32_t serial) const {
  if (!game)
    return false;
  for (const auto &listed : Session.Games)
    if (listed.get() == game && listed->Serial == serial)
      return true;
  return false;
}

bool TSearchDriver::MustMove(const TIcsGame &game) const {
  // A move is due only in a played game with Relation 1 and legal moves, and only when the
  // position differs from the one the last unanswered move was sent from.
  if (!game.IsPlaying() || game.Relation != 1 || !HasLegalMoves(game.Game.Pos))
    return false;
  const auto sent = Unanswered.find(game.Serial);
  return sent == Unanswered.end() || PositionToFen(game.Game.Pos) != sent->second.Fen;
}

bool TSearchDriver::MoveDue() const {
  return ThinkGame || std::any_of(Session.Games.begin(), Session.Games.end(),
                                  [this](const auto &game) { return MustMove(*game); });
}

bool TSearchDriver::Serve(TIcsGame &game) {
  // Only one search runs at a time: nothing starts while thinking, pondering or waiting for an
  // owed bestmove. True means a book move was played or a search begun.
  if (ThinkGame || PonderGame || Stops > 0 || !Host.Engine() || !MustMove(game))
    return false;
  if (!TryBookMove(game))
    StartThinking(game);
  return true;
}

void TSearchDriver::OnGameUpdate(TIcsGame &game, bool playing) {
  // Once the move has arrived, a take-back to its position asks for a move again.
  const auto sent = Unanswered.find(game.Serial);
  if (sent != Unanswered.end() && game.Game.PlyCount > sent->second.Ply)
    Unanswered.erase(sent);
  if (!playing || !Host.Engine())
    return;
  // The lag sample is the server's recorded time for our move minus our own thinking time; e.g.
  // 1250 ms on the server after 1000 ms of search gives 250 ms for NextLagEstimate.
  if (AwaitEcho && game.Serial == MovedGameId && game.Game.PlyCount > MovedPly) {
    AwaitEcho = false;
    const int64_t serverMs =
        MovedPly < MaxPlies ? ParseClock(game.MoveTimes[size_t(MovedPly)]) : -1;
    // A move time in whole seconds says nothing about a lag of milliseconds.
    if (serverMs >= 0 && Session.MsClocks)
      LagMs = NextLagEstimate(LagMs, serverMs - MovedThinkMs);
  }
  const std::string fen = PositionToFen(game.Game.Pos);
  if (ThinkGame == &game && ThinkSerial == game.Serial && fen != ThinkFen)
    StopSearch();
  // The predicted reply arriving turns the ponder search into the real one. The position after our
  // own move keeps it waiting, and anything else stops it.
  if (PonderGame == &game && PonderSerial == game.Serial) {
    if (game.IsPlaying() && fen == PonderFenExpected && game.Relation == 1)
      PonderHit(game);
    else if (!game.IsPlaying() || fen != PonderFenAfterOwn)
      StopSearch();
  }
  // Called last, so a move that just became due is searched at once.
  Serve(game);
}

void TSearchDriver::OnHistoryAdded(const TIcsGame &game, int plies) {
  // Plies added to the game's history shift its ply indexes, so the kept ones move by the same
  // amount and keep naming the same move.
  if (MovedGameId == game.Serial)
    MovedPly += plies;
  const auto sent = Unanswered.find(game.Serial);
  if (sent != Unanswered.end())
    sent->second.Ply += plies;
}

void TSearchDriver::OnGameEnd(const TIcsGame &game) {
  if ((ThinkGame == &game && ThinkSerial == game.Serial) ||
      (PonderGame == &game && PonderSerial == game.Serial))
    StopSearch();
  Unanswered.erase(game.Serial);
  Host.Supervisor().Forget(game.Serial);
  LastScores.erase(game.Serial);
}

void TSearchDriver::MoveRefused(const std::string &line) {
  Reporter.Status("The server refused the move: " + line, true);
  // Dropping the sent move lets MustMove ask for a move in the same position again, and
  // MovedGameId -1 keeps later updates from being taken as its echo.
  Unanswered.erase(MovedGameId);
  MovedGameId = -1;
}

const TUciInfo *TSearchDriver::LastScore(int32_t serial) const {
  const auto score = LastScores.find(serial);
  return score == LastScores.end() ? nullptr : &score->second;
}

void TSearchDriver::ReadEngine() {
  if (!Host.Engine())
    return;
  // Poll first, then every waiting line is handled before the analysis is shown once.
  Host.Engine()->Poll();
  std::string line;
  while (Host.Engine() && Host.Engine()->ReadLine(line))
    HandleEngineLine(line);
  Reporter.ShowAnalysis();
}

void TSearchDriver::CheckStop() {
  if (Stops > 0 && TickMs() - StopTick > StopTimeoutMs) {
    Stops = 0;
    Reporter.Status("The engine did not answer \"stop\": going on", true);
  }
}

int64_t TSearchDriver::NextDeadlineMs() const {
  // One past the time-out, because CheckStop needs the elapsed time to be strictly greater than
  // StopTimeoutMs.
  return Stops > 0 ? StopTick + StopTimeoutMs + 1 : -1;
}

void TSearchDriver::Tick() {
  WatchSearch();
  if ((ThinkGame && !StillListed(ThinkGame, ThinkSerial)) ||
      (PonderGame && !StillListed(PonderGame, PonderSerial))) {
    // The game was closed under the search; its answer is for nothing.
    StopSearch();
  }
  // At most one game is served per tick; Serve refuses the rest while that search runs.
  for (const auto &game : Session.Games)
    if (Serve(*game))
      break;
  if (Host.Engine())
    Watchdog();
}

bool TSearchDriver::TryBookMove(TIcsGame &game) {
  const TEngineSetup setup = Host.Setup();
  // The book is reopened only when the path in force changes, and the per-game miss is reset so
  // each game tries the new book.
  if (setup.BookPath != BookLoaded) {
    BookLoaded = setup.BookPath;
    NoBookGameId = -1;
    if (BookLoaded.empty())
      Book.Close();
    else if (!Book.Open(Host.ResolvePath(BookLoaded)))
      Reporter.Status("Book not found or not a Polyglot book: " + BookLoaded, true);
  }
  // Books hold the positions of plain chess from its usual start only.
  const bool bookGame = game.GameType.empty() || IsStandardGameType(game.GameType);
  if (bookGame && Book.IsOpen() && NoBookGameId != game.Serial) {
    const TPosition &pos = game.Game.Pos;
    const std::string fen = PositionToFen(pos);
    const std::string bookMove = Book.BookMove(fen);
    TMove move;
    if (!bookMove.empty() && ParseMove(pos, bookMove, move)) {
      // A book move has no thinking time, so the whole server time for it becomes the lag sample.
      MovedThinkMs = 0;
      MoveSent(game, fen);
      Reporter.Output("-- " + MoveNumberText(pos) + " " + MoveToSan(pos, move) + " (book)");
      game.SubmitMove(move, true);
      // MoveNotes and PlyFacts are indexed by ply and written only below MaxPlies.
      if (MovedPly < MaxPlies) {
        game.MoveNotes[size_t(MovedPly)] = "book";
        NoteMoveFacts(game, true);
      }
      Reporter.ReportBookMove(setup.Kibitz);
      return true;
    }
  }
  // After a miss, or with no book open, the book is not asked again for this game until another
  // game misses or the book path changes.
  NoBookGameId = game.Serial;
  return false;
}

void TSearchDriver::ClearSearchInfo() {
  Search.Last = TUciInfo{};
  Search.Depth = 0;
  Search.Nodes = -1;
  Search.Nps = -1;
}

void TSearchDriver::StartThinking(TIcsGame &game) {
  {
    // The engine is told everything at once, before anything is shown.
    const TEngine::TBatch batch(*Host.Engine());
    // The variant and "ucinewgame" are sent only for a game serial other than the last one
    // searched; EngineGone clears NewGameId so a new engine gets them too.
    if (game.Serial != NewGameId) {
      NewGameId = game.Serial;
      Host.TellVariant(game);
      Host.Send("ucinewgame");
    }
    Host.SyncPonder();
    ThinkGame = &game;
    ThinkSerial = game.Serial;
    Search.Pos = game.Game.Pos;
    ThinkFen = PositionToFen(Search.Pos);
    ClearSearchInfo();
    Host.Send(PositionCommand(game, ""));
    Host.Send("go " + ClockText(game));
  }
  SearchTick = TickMs();
  SearchStarted(game);
  Reporter.Output("-- " + MoveNumberText(Search.Pos));
}

// Two positions are kept: after our own move, where pondering waits, and after the predicted
// reply, where a ponderhit is due. The engine is given both moves on top of the game's moves.
void TSearchDriver::StartPondering(TIcsGame &game, TMove own, TMove reply) {
  TPosition pos = game.Game.Pos;
  MakeMove(pos, own);
  PonderFenAfterOwn = PositionToFen(pos);
  PonderSan = MoveToSan(pos, reply);
  Reporter.Output("-- pondering on " + MoveNumberText(pos) + " " + PonderSan);
  MakeMove(pos, reply);
  PonderFenExpected = PositionToFen(pos);
  PonderGame = &game;
  PonderSerial = game.Serial;
  Search.Pos = pos;
  ClearSearchInfo();
  {
    const TEngine::TBatch batch(*Host.Engine());
    Host.Send(PositionCommand(game, MoveToUci(own) + " " + MoveToUci(reply)));
    Host.Send("go ponder " + ClockText(game));
  }
  SearchTick = TickMs();
}

void TSearchDriver::PonderHit(TIcsGame &game) {
  // The ponder search becomes the real one: its position is now the game's, and timing and the
  // supervisor's clock start over from the ponderhit.
  PonderGame = nullptr;
  Host.Send("ponderhit");
  ThinkGame = &game;
  ThinkSerial = game.Serial;
  ThinkFen = PositionToFen(game.Game.Pos);
  SearchTick = TickMs();
  SearchStarted(game);
  Reporter.Output("-- ponderhit");
}

void TSearchDriver::SearchStarted(TIcsGame &game) {
  const bool timed = game.ClockRunning && (game.InitialTime > 0 || game.Increment > 0);
  // An untimed game, or a clock that does not run yet, has no floor to reach.
  const std::optional<TSide> mine = game.MyColor();
  // Without a running timed clock the own time is 2^50 ms, far past any floor. InitialTime is
  // taken as minutes, e.g. 3 gives 180000 ms.
  const int64_t own = timed && mine ? game.ClockMs(*mine) : int64_t(1) << 50;
  Host.Supervisor().SearchStarted(TickMs(), own, timed ? int64_t(game.InitialTime) * 60'000 : -1);
}

std::string TSearchDriver::PositionCommand(const TIcsGame &game,
                                           const std::string &extraMoves) const {
  std::string command = game.Game.StartFen != StandardFen ? "position fen " + game.Game.StartFen
                                                          : std::string("position startpos");
  // With no moves and no extra moves the trimmed text is empty and the command ends at the start
  // position.
  const std::string moves = UciMoves(game.Game) + " " + extraMoves;
  const std::string_view played = TrimBlanks(moves);
  if (played.empty())
    return command;
  return command + " moves " + std::string(played);
}

std::string TSearchDriver::ClockText(TIcsGame &game) const {
  const TBySide<int64_t> clocks = {{game.ClockMs(TSide::White), game.ClockMs(TSide::Black)}};
  return EngineClockText(clocks, int64_t(game.Increment) * 1000,
                         game.MyColor().value_or(TSide::White), LagMs);
}

void TSearchDriver::StopSearch() {
  if (!ThinkGame && !PonderGame)
    return;
  // A "stop" is counted only when the engine process runs; otherwise no bestmove is owed.
  if (Host.Engine() && Host.Engine()->Running()) {
    Host.Send("stop");
    ++Stops;
    StopTick = TickMs();
  }
  ThinkGame = PonderGame = nullptr;
  Host.Supervisor().SearchEnded();
}

void TSearchDriver::EngineGone() {
  // A gone engine owes no bestmove, so the count is cleared along with the searches.
  ThinkGame = PonderGame = nullptr;
  Stops = 0;
  NewGameId = -1;
  Host.Supervisor().SearchEnded();
}

void TSearchDriver::HandleEngineLine(const std::string &line) {
  Host.Supervisor().EngineSpoke(TickMs());
  if (line == "bestmove" || line.compare(0, 9, "bestmove ") == 0) {
    // This bestmove answers a "stop", so it belongs to an abandoned search and is dropped.
    if (Stops >= 1) {
      --Stops;
      return;
    }
    PonderGame = nullptr;
    if (!ThinkGame)
      return;
    Host.Supervisor().SearchEnded();
    TIcsGame *game = StillListed(ThinkGame, ThinkSerial) ? ThinkGame : nullptr;
    const std::vector<std::string> words = SplitWords(line, WordBlankOrTab);
    const std::string ponderMove = words.size() >= 4 && words[2] == "ponder" ? words[3] : "";
    TMove move;
    // The move is played only if the game is still listed and played, Relation is 1, the position
    // is the one the search began from, and the move parses in it.
    if (words.size() >= 2 && game && game->IsPlaying() && game->Relation == 1 &&
        PositionToFen(game->Game.Pos) == ThinkFen && ParseMove(game->Game.Pos, words[1], move)) {
      PlayEngineMove(move, ponderMove);
    } else if (words.size() >= 2) {
      Reporter.Status("Engine move not played: " + words[1], true);
    }
    ThinkGame = nullptr;
    return;
  }
  // Info lines are taken only during a search and not while a stopped search's bestmove is owed.
  if ((ThinkGame || PonderGame) && Stops == 0)
    HandleInfoLine(line);
}

void TSearchDriver::HandleInfoLine(const std::string &line) {
  TUciInfo info;
  // Lines that fail to parse, and every line but the first MultiPV line, are ignored.
  if (!ParseInfoLine(line, info) || info.MultiPV > 1)
    return;
  if (info.Depth > 0)
    Search.Depth = info.Depth;
  if (info.Nodes > 0)
    Search.Nodes = info.Nodes;
  if (info.Nps > 0)
    Search.Nps = info.Nps;
  if (!info.HasScore || info.PV.empty())
    return;
  Search.Last = info;
  // A bound score is kept as the latest but not queued for display.
  if (info.Bound != 0)
    return;
  // Without the engine's own time, the time since the search began is used.
  const int64_t timeMs = info.TimeMs >= 1 ? info.TimeMs : TickMs() - SearchTick;
  Reporter.Queue(Search, timeMs, PonderGame ? PonderSan : "");
}

void TSearchDriver::PlayEngineMove(TMove move, const std::string &ponderMove) {
  TIcsGame &game = *ThinkGame;
  ThinkGame = nullptr;
  MovedThinkMs = TickMs() - SearchTick;
  MoveSent(game, ThinkFen);
  if (Search.Last.HasScore)
    LastScores[game.Serial] = Search.Last;
  game.SubmitMove(move, true);

  std::string note;
  if (Search.Last.HasScore)
    note = Search.ScoreText(false) + "/" + std::to_string(Search.Depth) + " ";
  note += SecondsText(MovedThinkMs, "%.2fs");
  if (MovedPly < MaxPlies) {
    game.MoveNotes[size_t(MovedPly)] = note;
    NoteMoveFacts(game, false);
  }
  Reporter.ShowAnalysis();
  Reporter.ReportMove(Host.Setup().Kibitz, Search, MovedThinkMs);

  // Pondering needs the Ponder setting and a ponder move that is legal after our move and leaves
  // the opponent's reply position with legal moves.
  if (!Host.Setup().Ponder || ponderMove.empty())
    return;
  TPosition afterOwn = game.Game.Pos;
  MakeMove(afterOwn, move);
  TMove reply;
  if (!ParseMove(afterOwn, ponderMove, reply))
    return;
  TPosition afterReply = afterOwn;
  MakeMove(afterReply, reply);
  if (HasLegalMoves(afterReply))
    StartPondering(game, move, reply);
}

void TSearchDriver::MoveSent(TIcsGame &game, const std::string &fen) {
  MovedGameId = game.Serial;
  MovedPly = game.Game.PlyCount;
  AwaitEcho = true;
  Unanswered[game.Serial] = TSentMove{MovedPly, fen};
}

void TSearchDriver::NoteMoveFacts(TIcsGame &game, bool book) const {
  TPlyFacts &facts = game.PlyFacts[size_t(MovedPly)];
  facts.ByEngine = true;
  facts.Book = book;
  facts.ThinkMs = MovedThinkMs;
  // A search that began while pondering may have started before the board line came.
  const int64_t sinceBoard = TickMs() - game.ClockStamp;
  // Time from the board line to now, less the thinking, floored at 0: board 1500 ms ago and 1200
  // ms of thinking gives 300 ms; 1800 ms of thinking begun while pondering gives 0.
  facts.HandlingMs = std::max<int64_t>(0, sinceBoard - std::min(sinceBoard, MovedThinkMs));
  if (book)
    return;
  facts.Depth = Search.Depth;
  facts.Nodes = Search.Nodes;
  if (Search.Last.HasScore)
    facts.Score = Search.ScoreText(false);
}

void TSearchDriver::WatchSearch() {
  if (!ThinkGame || !Host.Engine())
    return;
  switch (Host.Supervisor().CheckSearch(TickMs())) {
  case TEngineSupervisor::vdFine:
    break;
  case TEngineSupervisor::vdStop:
    Reporter.Output("-- the search is stopped: the engine is silent or the clock runs low");
    Host.Send("stop");
    break;
  case TEngineSupervisor::vdKill:
    EngineHung();
    break;
  }
}

// When the engine ignores "stop", the first move of its last main line is played if the position
// is unchanged and the move parses, then the engine is restarted.
void TSearchDriver::EngineHung() {
  TIcsGame *game = StillListed(ThinkGame, ThinkSerial) ? ThinkGame : nullptr;
  TMove move;
  const std::string first = Search.Last.PV.substr(0, Search.Last.PV.find(' '));
  if (game && game->IsPlaying() && game->Relation == 1 &&
      PositionToFen(game->Game.Pos) == ThinkFen && !first.empty() &&
      ParseMove(game->Game.Pos, first, move)) {
    Reporter.Output("-- the engine did not answer \"stop\": playing the first move of its line");
    PlayEngineMove(move, "");
  }
  ThinkGame = nullptr;
  Host.Restart("The engine did not answer");
}

void TSearchDriver::Watchdog() {
  const int64_t now = TickMs();
  for (const auto &game : Session.Games) {
    TIcsGame &played = *game;
    // Games that need no move are forgotten by the supervisor so their time does not run on.
    if (!played.IsPlaying() || played.Relation != 1 || !HasLegalMoves(played.Game.Pos)) {
      Host.Supervisor().Forget(played.Serial);
      continue;
    }
    const std::string fen = PositionToFen(played.Game.Pos);
    // An unanswered "stop" has its own time-out, after which a search starts.
    const bool served = (ThinkGame == &played && ThinkFen == fen) || Stops > 0;
    if (!Host.Supervisor().WatchdogDue(played.Serial, fen, served, now))
      continue;
    Reporter.Output("-- nothing answered game " + std::to_string(played.GameNo) +
                    " for 2 s: searching");
    // Serve refuses while pondering, so pondering on this game is stopped, and its sent move
    // dropped, before asking again.
    if (PonderGame == &played)
      StopSearch();
    Unanswered.erase(played.Serial);
    Serve(played);
  }
}
