#pragma once
// The engine player: while active, a UCI engine on this computer plays every
// game in which it is the user's move on the server, as a computer account.
// It answers from the opening book or by an engine search with the clocks
// less the measured lag, ponders on the opponent's time, whispers or
// kibitzes its analysis, answers challenges by the user's rules, claims the
// opponent's flag and keeps the connection from idling out. Driven by Poll
// on the main loop's tick and by the session's notifications; everything
// runs on the caller's thread and only StartEngine waits (the handshakes).

#include "bot/botrules.h"
#include "bot/challengerules.h"
#include "bot/enginesetup.h"
#include "bot/supervisor.h"
#include "engine/book.h"
#include "engine/uciengine.h"
#include "ics/session.h"
#include "services/settings.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TIcsBot {
public:
  explicit TIcsBot(TIcsSession &session);
  ~TIcsBot();
  TIcsBot(const TIcsBot &) = delete;
  TIcsBot &operator=(const TIcsBot &) = delete;

  // Starts the engine; on success the bot plays.
  bool Activate();
  // Drains: from now on challenges are declined, no after-game command or
  // resume goes out, and the bot switches itself off once none of the
  // account's games runs.
  void StopAfterThisGame();
  bool StoppingAfterGame() const { return StopAfterGames; }
  // Stops the search; the engine keeps running.
  void Deactivate();
  [[nodiscard]] bool StartEngine();
  void StopEngine();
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
  void StopSearch();

  std::string EngineName() const;
  // The engine program's file: a bare name is looked up on PATH and in the
  // games folders, a relative path starts from the settings file's folder.
  // Empty when the setting is empty or the name is found nowhere.
  std::string EngineProgram() const;
  // The same lookup for an engine path not taken yet (the settings dialog's).
  std::string FindEngineProgram(const std::string &path) const;
  // A relative path is taken from the program's folder.
  std::string ResolvePath(const std::string &path) const;
  // Options of the running engine that the user may set.
  int UserOptionCount() const;
  TEngine *Engine() const { return EngineProcess.get(); }

  bool MustMove(TIcsGame &game) const;
  // A search runs or one of the account's games waits for its move.
  bool MoveDue() const;
  bool IsTourneyOpponent(const std::string &handle) const;
  std::string ScoreText(bool whiteView) const;
  std::string PvText(size_t limit) const;
  std::string ClockText(TIcsGame &game) const;
  std::string PositionCommand(TIcsGame &game, const std::string &extraMoves) const;
  void SetComputer(bool on);

  // Settings, copied in by the owner.
  TBotSettings Settings;
  std::string IniPath; // read for the engine's saved options
  // The program's own file: relative book paths start from its folder, and
  // the UCI log is named after it.
  std::string ProgramFile;
  // Replaces the engine's child process (tests).
  TEngine::TStreamFactory EngineStreamFactory;
  // The challenger's past games with the account; unset: none known.
  std::function<TOpponentHistory(const std::string &handle)> OpponentHistory;
  // A challenge the rules turned down, for the opponent's record.
  std::function<void(const std::string &handle)> OnChallengeDeclined;

  // The engine settings in force: the "Engine" settings under the pool the
  // engine was last set up for.
  TEngineSetup Setup() const;
  // The pool of a game the account plays; the default pool when none matched.
  const TPool &GamePool(const TIcsGame &game) const;
  // On the server's computer list, or "(C)" in the handle as written.
  bool IsComputer(const std::string &handle) const;

  TIcsSession &Session;
  TIcsGame *ThinkGame = nullptr;
  int32_t NewGameId = -1;
  std::string ThinkFen;
  TPosition SearchPos;
  int32_t StopsPending = 0;
  int64_t StopTick = 0;
  int64_t SearchTick = 0;
  TUciInfo LastInfo;
  int32_t Depth = 0;
  int64_t Nodes = -1;
  int64_t Nps = -1;
  int32_t FlagGameId = 0;
  int32_t FlagPly = -1;
  int32_t MovedGameId = -1;
  std::string MovedFen;
  int32_t MovedPly = 0;
  int64_t MovedThinkMs = 0;
  bool AwaitEcho = false;
  TIcsGame *PonderGame = nullptr;
  std::string PonderFenAfterOwn;
  std::string PonderFenExpected;
  std::string PonderSan;
  int32_t PonderSent = -1;
  std::deque<std::string> TourneyLines; // lower case, oldest first
  TBook Book;
  std::string BookLoaded;
  int32_t NoBookGameId = -1;
  bool Active = false;
  int64_t Lag = -1;

  std::function<void(const std::string &text, bool alert)> OnStatus;
  // A line for the engine output pane; score is set for analysis lines.
  std::function<void(const std::string &text, const std::string &score)> OnOutput;

  static constexpr int64_t UciOkTimeoutMs = 10'000;
  static constexpr int64_t ReadyTimeoutMs = 15'000;
  static constexpr int64_t StopTimeoutMs = 3000;
  static constexpr int64_t KeepAliveMs = 1'200'000;
  static constexpr int64_t FlagMarginMs = 300;
  static constexpr size_t MaxTourneyLines = 60;
  static constexpr int64_t ComputerListMs = 3'600'000;
  // How long an accepted challenge holds the seeks back when no game comes of it.
  static constexpr int64_t ChallengeHoldMs = 30'000;
  // The most seeks the servers keep for one player.
  static constexpr size_t MaxSeeks = 3;

private:
  bool FailStart(const std::string &message);
  void SyncPonder();
  void SetOptions(const std::vector<std::pair<std::string, std::string>> &options);
  void ApplySavedOptions();
  bool TryBookMove(TIcsGame &game);
  void StartThinking(TIcsGame &game);
  void HandleEngineLine(const std::string &line);
  void HandleInfoLine(const std::string &line);
  void PlayEngineMove(TMove move, const std::string &ponderMove);
  void StartPondering(TIcsGame &game, TMove own, TMove reply);
  void PonderHit(TIcsGame &game);
  void ClearSearchInfo();
  void ReportMove(double seconds);
  void AutoFlag();
  void RememberTourneyLine(const TIcsEvent &event);
  void AnswerChallenge(const TIcsEvent &event);
  void DeclineChallenge(const std::string &challenger, const TChallengeVerdict &verdict);
  TGameKind GameKindOf(const TIcsGame &game) const;
  // The other player of a game the account plays; empty in any other game.
  static std::string OpponentOf(const TIcsGame &game);
  // A game of the account's was seen for the first time: its pool, and the
  // engine set up for it unless another game is under way.
  void TakeGamePool(TIcsGame &game);
  void SetUpEngineFor(const TPool *pool);
  // Each tick while active: what a login asks for, the hourly computer
  // list and the seeks.
  void TendAccount();
  // Once per login: the formula, the computer list; then the list hourly.
  void LoggedIn();
  void ReadComputerList(const TIcsEvent &event);
  void WatchOwnSeeks(const TIcsEvent &event);
  // Posts the pools' seeks when the account is online, idle and not waiting
  // for an accepted challenge's game.
  void PostSeeks();
  void SeeksForGame();
  void AnswerOffer(const TIcsEvent &event);
  bool DrawAcceptable(const TIcsGame &game, const TPool &pool, std::string &why) const;
  TIcsGame *GameAgainst(const std::string &opponent) const;
  // The engine failed while the bot was active: a new one within the budget,
  // else the "When the engine fails" choice for the account's games.
  void RestartEngine(const std::string &reason);
  void GiveUpEngine(const std::string &why);
  void WatchSearch();
  void EngineHung();
  void Watchdog();
  void SearchStarted(TIcsGame &game);
  // A console line: "-- " and the text.
  void Note(const std::string &text);
  // A console line and an alert.
  void Alert(const std::string &text);
  // The game still belongs to the session: a closed game is freed by it.
  bool StillListed(const TIcsGame *game, int32_t serial) const;
  void Send(const std::string &line);
  void Status(const std::string &text, bool alert);
  // Shows what is waiting first, so lines keep their order.
  void Output(const std::string &text, const std::string &score = {});
  void ShowAnalysis();

  // A move sent and not yet seen in its game, by game: with several games
  // the last move alone does not tell which positions are already answered.
  struct TSentMove {
    int32_t Ply = 0;
    std::string Fen;
  };
  void MoveSent(TIcsGame &game, const std::string &fen);
  // What the store and the PGN keep of the move just sent.
  void NoteMoveFacts(TIcsGame &game, bool book) const;

  // An analysis line taken in but not shown yet: a move that came in the
  // same read goes to the server before the lines ahead of it are formatted.
  struct TUnshownInfo {
    TUciInfo Info;
    TPosition Pos;
    int64_t TimeMs = 0;
    int32_t Depth = 0;
    int64_t Nps = -1;
    std::string PonderSan; // set while pondering
  };
  std::vector<TUnshownInfo> Unshown;

  std::unique_ptr<TEngine> EngineProcess;
  TEngineSupervisor Supervisor;
  bool StopAfterGames = false;
  std::map<int32_t, TSentMove> Unanswered;
  int32_t ThinkSerial = 0;
  int32_t PonderSerial = 0;

  std::optional<TPool> EnginePool; // the pool the engine is set up for
  TEngineSetup Running;            // what the running engine was given
  std::map<int32_t, TPool> GamePools;
  std::map<int32_t, TUciInfo> LastScores; // by game: the info of the last own move

  bool WasOnline = false;
  std::set<std::string> Computers; // lower case
  bool ReadingComputers = false;
  int64_t ComputerListDue = -1;

  bool SeeksOut = false;    // this idle spell's seeks are posted (or there are none)
  bool SeeksPosted = false; // seeks were sent and not taken back yet
  bool OwnSeekSeen = false;
  std::set<int> OwnSeeks;
  int64_t ChallengeHeldUntil = -1;
};
