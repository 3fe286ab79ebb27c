// The engine's searches: which game gets one, the book, the commands and
// clocks sent, the engine's lines and its move played on the server.

#include "base/clock.h"
#include "base/text.h"
#include "bot/bot.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/notation.h"
#include "ics/analysis.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string SecondsText(int64_t ms, const char *format) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<double>(ms) / 1000.0);
  return text;
}

} // namespace

// Both the address and the serial must match, so another game at the same address does not count
// as the one that was searched.
bool TIcsBot::StillListed(const TIcsGame *game, int32_t serial) const {
  if (!game)
    return false;
  for (const auto &listed : Session.Games)
    if (listed.get() == game && listed->Serial == serial)
      return true;
  return false;
}

void TIcsBot::Poll() {
  if (EngineProcess) {
    EngineProcess->Poll();
    std::string line;
    while (EngineProcess && EngineProcess->ReadLine(line))
      HandleEngineLine(line);
    // Lines read in this pass are formatted only after the reading, so a bestmove among them
    // reaches the server first.
    ShowAnalysis();
  }
  if (EngineProcess && (!EngineProcess->Running() || EngineProcess->OutputEnded())) {
    // An engine that closed its output while alive is as good as gone.
    if (!Active) {
      EngineProcess->Kill();
      StopEngine();
      Status("The engine stopped", true);
      return;
    }
    RestartEngine("The engine stopped");
  }
  // After StopTimeoutMs without an answer, the pending stops are forgotten so that new searches
  // can start.
  if (StopsPending > 0 && TickMs() - StopTick > StopTimeoutMs) {
    StopsPending = 0;
    Status("The engine did not answer \"stop\": going on", true);
  }
  if (!Active)
    return;
  TendAccount();
  WatchSearch();
  if ((ThinkGame && !StillListed(ThinkGame, ThinkSerial)) ||
      (PonderGame && !StillListed(PonderGame, PonderSerial))) {
    // The game was closed under the search; its answer is for nothing.
    StopSearch();
  }
  // At most one search starts per poll, for the first listed game that must move, and a book move
  // is tried first.
  if (!ThinkGame && !PonderGame && StopsPending == 0 && EngineProcess) {
    for (const auto &game : Session.Games) {
      if (!MustMove(*game))
        continue;
      if (!TryBookMove(*game))
        StartThinking(*game);
      break;
    }
  }
  if (EngineProcess)
    Watchdog();
  if (StopAfterGames && !Session.PlayingNow())
    Deactivate();
  AutoFlag();
  // When no command has been sent for KeepAliveMs, "date" is sent to keep the link in use.
  if (Session.State == ssOnline && TickMs() - Session.LastSendTick > KeepAliveMs)
    Session.SendCommand("date", false);
}

// True when the account is to move in a live game with a legal move, unless a move was already
// sent from this very position and the server has not yet shown a later ply.
bool TIcsBot::MustMove(TIcsGame &game) const {
  if (!game.IsPlaying() || game.Relation != 1 || !HasLegalMoves(game.Game.Pos))
    return false;
  const auto sent = Unanswered.find(game.Serial);
  return sent == Unanswered.end() || PositionToFen(game.Game.Pos) != sent->second.Fen;
}

bool TIcsBot::MoveDue() const {
  return ThinkGame || std::any_of(Session.Games.begin(), Session.Games.end(),
                                  [this](const auto &game) { return MustMove(*game); });
}

void TIcsBot::MoveSent(TIcsGame &game, const std::string &fen) {
  MovedGameId = game.Serial;
  MovedFen = fen;
  MovedPly = game.Game.PlyCount;
  AwaitEcho = true;
  // Unanswered keeps MustMove false for this position until the server shows a later ply.
  Unanswered[game.Serial] = TSentMove{MovedPly, fen};
}

void TIcsBot::NoteMoveFacts(TIcsGame &game, bool book) const {
  // Callers check that MovedPly < MaxPlies before calling, since it indexes the fact table.
  TPlyFacts &facts = game.PlyFacts[size_t(MovedPly)];
  facts.ByEngine = true;
  facts.Book = book;
  facts.ThinkMs = MovedThinkMs;
  // A search that began while pondering may have started before the board line came.
  const int64_t sinceBoard = TickMs() - game.ClockStamp;
  // Example: 3000 ms since the board line and 2500 ms of thinking give 500 ms of handling; 4000 ms
  // of thinking, begun while pondering, gives 0.
  facts.HandlingMs = std::max<int64_t>(0, sinceBoard - std::min(sinceBoard, MovedThinkMs));
  if (book)
    return;
  facts.Depth = Depth;
  facts.Nodes = Nodes;
  if (LastInfo.HasScore)
    facts.Score = ScoreText(false);
}

bool TIcsBot::TryBookMove(TIcsGame &game) {
  const TEngineSetup setup = Setup();
  // The book is reopened only when the configured path changes, which also lets a game that missed
  // the book try it again.
  if (setup.BookPath != BookLoaded) {
    BookLoaded = setup.BookPath;
    NoBookGameId = -1;
    if (BookLoaded.empty())
      Book.Close();
    else if (!Book.Open(ResolvePath(BookLoaded)))
      Status("Book not found or not a Polyglot book: " + BookLoaded, true);
  }
  if (Book.IsOpen() && NoBookGameId != game.Serial) {
    const TPosition &pos = game.Game.Pos;
    const std::string fen = PositionToFen(pos);
    const std::string bookMove = Book.BookMove(fen);
    TMove move;
    if (!bookMove.empty() && ParseMove(pos, bookMove, move)) {
      MovedThinkMs = 0;
      MoveSent(game, fen);
      Output("-- " + MoveNumberText(pos) + " " + MoveToSan(pos, move) + " (book)");
      game.SubmitMove(move, true);
      if (MovedPly < MaxPlies) {
        game.MoveNotes[size_t(MovedPly)] = "book";
        NoteMoveFacts(game, true);
      }
      if (setup.Kibitz == TKibitz::Whisper)
        Session.SendCommand("whisper book", false);
      else if (setup.Kibitz == TKibitz::Kibitz)
        Session.SendCommand("kibitz book", false);
      return true;
    }
  }
  // A miss marks the game, so the book is not searched again for it.
  NoBookGameId = game.Serial;
  return false;
}

void TIcsBot::ClearSearchInfo() {
  LastInfo = TUciInfo{};
  Depth = 0;
  Nodes = -1;
  Nps = -1;
}

void TIcsBot::StartThinking(TIcsGame &game) {
  {
    // The engine is told everything at once, before anything is shown.
    const TEngine::TBatch batch(*EngineProcess);
    // ucinewgame goes out only when the search moves to a different game.
    if (game.Serial != NewGameId) {
      NewGameId = game.Serial;
      Send("ucinewgame");
    }
    SyncPonder();
    ThinkGame = &game;
    ThinkSerial = game.Serial;
    SearchPos = game.Game.Pos;
    ThinkFen = PositionToFen(SearchPos);
    ClearSearchInfo();
    Send(PositionCommand(game, ""));
    Send("go " + ClockText(game));
  }
  SearchTick = TickMs();
  SearchStarted(game);
  Output("-- " + MoveNumberText(SearchPos));
}

std::string TIcsBot::PositionCommand(TIcsGame &game, const std::string &extraMoves) const {
  // Example: a standard start with no moves gives "position startpos"; otherwise " moves " and the
  // trimmed list follow.
  std::string command = game.Game.StartFen != StandardFen ? "position fen " + game.Game.StartFen
                                                          : std::string("position startpos");
  const std::string moves = UciMoves(game.Game) + " " + extraMoves;
  const std::string_view played = TrimBlanks(moves);
  if (played.empty())
    return command;
  return command + " moves " + std::string(played);
}

std::string TIcsBot::ClockText(TIcsGame &game) const {
  const TBySide<int64_t> clocks = {{game.ClockMs(TSide::White), game.ClockMs(TSide::Black)}};
  // The increment is given in seconds; a game without the account's colour is clocked as if the
  // engine played White.
  return EngineClockText(clocks, int64_t(game.Increment) * 1000,
                         game.MyColor().value_or(TSide::White), Lag);
}

void TIcsBot::StopSearch() {
  if (!ThinkGame && !PonderGame)
    return;
  // A stop is counted only when it is sent, and each count later swallows one bestmove.
  if (EngineProcess && EngineProcess->Running()) {
    Send("stop");
    ++StopsPending;
    StopTick = TickMs();
  }
  ThinkGame = PonderGame = nullptr;
  Supervisor.SearchEnded();
}

void TIcsBot::HandleEngineLine(const std::string &line) {
  Supervisor.EngineSpoke(TickMs());
  if (line == "bestmove" || line.compare(0, 9, "bestmove ") == 0) {
    // This bestmove answers an earlier stop and belongs to an abandoned search.
    if (StopsPending >= 1) {
      --StopsPending;
      return;
    }
    PonderGame = nullptr;
    if (!ThinkGame)
      return;
    Supervisor.SearchEnded();
    TIcsGame *game = StillListed(ThinkGame, ThinkSerial) ? ThinkGame : nullptr;
    const std::vector<std::string> words = SplitWords(line, WordBlankOrTab);
    const std::string ponderMove = words.size() >= 4 && words[2] == "ponder" ? words[3] : "";
    TMove move;
    // The move is played only if the game is still listed and live, the account is to move, the
    // position is the one searched and the move is legal there.
    if (words.size() >= 2 && game && game->IsPlaying() && game->Relation == 1 &&
        PositionToFen(game->Game.Pos) == ThinkFen && ParseMove(game->Game.Pos, words[1], move)) {
      PlayEngineMove(move, ponderMove);
    } else if (words.size() >= 2) {
      Status("Engine move not played: " + words[1], true);
    }
    ThinkGame = nullptr;
    return;
  }
  // Info lines that arrive while stops are pending come from a stopped search and are dropped.
  if ((ThinkGame || PonderGame) && StopsPending == 0)
    HandleInfoLine(line);
}

void TIcsBot::HandleInfoLine(const std::string &line) {
  TUciInfo info;
  // Only the first variation of a multi-PV search is followed.
  if (!ParseInfoLine(line, info) || info.MultiPV > 1)
    return;
  if (info.Depth > 0)
    Depth = info.Depth;
  if (info.Nodes > 0)
    Nodes = info.Nodes;
  if (info.Nps > 0)
    Nps = info.Nps;
  if (!info.HasScore || info.PV.empty())
    return;
  LastInfo = info;
  // A bound score still becomes LastInfo, but only exact scores are queued for showing.
  if (info.Bound != 0)
    return;
  // When the engine sends no time, the time since SearchTick is used.
  const int64_t timeMs = info.TimeMs >= 1 ? info.TimeMs : TickMs() - SearchTick;
  Unshown.push_back(
      TUnshownInfo{LastInfo, SearchPos, timeMs, Depth, Nps, PonderGame ? PonderSan : ""});
}

void TIcsBot::ShowAnalysis() {
  if (Unshown.empty())
    return;
  std::vector<TUnshownInfo> lines;
  lines.swap(Unshown);
  for (const TUnshownInfo &line : lines) {
    std::string pv = EnginePvText(line.Pos, line.Info.PV, 400);
    if (!line.PonderSan.empty())
      pv = "(" + line.PonderSan + ") " + pv;
    const std::string score = EngineScoreText(line.Info, line.Pos, false);
    if (OnOutput)
      OnOutput(FormatAnalysis(SecondsText(line.TimeMs, "%.1fs"), std::to_string(line.Depth), score,
                              line.Nps < 1 ? std::string() : FormatCount(line.Nps), pv),
               score);
  }
}

void TIcsBot::PlayEngineMove(TMove move, const std::string &ponderMove) {
  TIcsGame &game = *ThinkGame;
  // ThinkGame is cleared first, so nothing after this treats the search as still running.
  ThinkGame = nullptr;
  MovedThinkMs = TickMs() - SearchTick;
  MoveSent(game, ThinkFen);
  // LastScores is what DrawAcceptable weighs when the opponent offers a draw.
  if (LastInfo.HasScore)
    LastScores[game.Serial] = LastInfo;
  game.SubmitMove(move, true);

  std::string note;
  if (LastInfo.HasScore)
    note = ScoreText(false) + "/" + std::to_string(Depth) + " ";
  note += SecondsText(MovedThinkMs, "%.2fs");
  if (MovedPly < MaxPlies) {
    game.MoveNotes[size_t(MovedPly)] = note;
    NoteMoveFacts(game, false);
  }
  // Queued analysis reaches the pane before the whisper or kibitz is sent.
  ShowAnalysis();
  ReportMove(static_cast<double>(MovedThinkMs) / 1000.0);

  // Pondering needs the setting, a ponder move that is legal after our move, and a position after
  // that reply in which the account has a move.
  if (!Setup().Ponder || ponderMove.empty())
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
