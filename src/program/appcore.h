#pragma once
// The program without its views: the session, the engine player and the idle
// model, created and wired in the order the window relies on, the settings
// applied to them, the main tick, the status line, the computer-account rule
// and the PGN file of the user's games. The window and the headless runner
// each put their own front on it as its listener.

#include "bot/bot.h"
#include "chess/boardmodel.h"
#include "ics/session.h"
#include "program/corelistener.h"
#include "program/gamerecorder.h"
#include "program/localanalysis.h"
#include "program/offerqueue.h"
#include "program/wakeup.h"
#include "services/settings.h"
#include "services/sound.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// The program's own file with its extension replaced by suffix:
// "/opt/ostrel_ics" + "_error.log" → "/opt/ostrel_ics_error.log".
std::string SiblingFile(const std::string &programFile, const std::string &suffix);

// The bot's status, two blanks, a middle dot, two blanks, the session's
// status; the session's status alone while the bot has nothing to say.
std::string ComposeStatusLine(const std::string &botStatus, const std::string &sessionStatus);

// The status message while offline: "F2 connects to " + the session's host +
// ". F1 shows the keys.".
std::string StartMessage(const std::string &host);

class TAppCore : private TBotListener {
public:
  // The gate for everything that paints: at most once per this many ms.
  static constexpr int64_t RefreshIntervalMs = 50;

  // programFile names the program: relative paths start from its folder and
  // the logs are named after it. The settings are not read yet. The listener
  // hears from the end of construction on, so the chats made here (the
  // shouts) are the front's to pick up.
  TAppCore(std::string iniPath, std::string programFile, TCoreListener *listener = nullptr);
  ~TAppCore();
  TAppCore(const TAppCore &) = delete;
  TAppCore &operator=(const TAppCore &) = delete;

  // The front that hears what happens; null: nobody (a front that goes
  // before the core sets null first).
  void SetListener(TCoreListener *listener);

  // Reads the settings into the session, the bot and this object, and opens
  // the connection log they name. False (with the reason) when the file
  // could not be read; the defaults are in force then.
  [[nodiscard]] bool LoadSettings(std::string *error = nullptr);
  [[nodiscard]] bool SaveSettings(std::string *error = nullptr);
  // A file name without a folder lies in the program's folder.
  std::string BesideProgram(const std::string &path) const;

  // Connects with the settings' server and login; false without a host.
  bool DoConnect();
  // The main tick without the self-test: the session, then the bot, then at
  // most every 50 ms the status line (told when it changed).
  void Tick();
  std::string StatusLine() const;
  // What to wait for before the next Tick: the connection's and the engine's
  // descriptors, and the earliest deadline of the session, the engine
  // player and the 50 ms gate (only while the status line waits to be shown
  // or the front shows a running clock).
  TWakeSet WakeSet() const;
  // Runs the bot exactly while the engine account is wanted and possible.
  void ApplyEngineAccount();
  // Offline: how to connect to the server of the settings; otherwise nothing,
  // as the status line names the server and the state.
  std::string StateMessage() const;
  void ShowStateMessage();
  void AppendPgn(TIcsGame &game);
  // Some game of the session is one the user plays and not over.
  bool PlayingNow() const;
  // The game a board would show: the user's running game, else the newest.
  TBoardModel &ShownModel();
  // Starts the user's engine on pos: empty when it runs, else why not.
  std::string StartAnalysis(const TPosition &pos);

  const std::string &IniPath() const { return IniFile; }
  const std::string &ProgramFile() const { return Program; }
  // What was read from the settings file and changed since; the setters
  // below change it, SaveSettings writes it.
  const TSettings &Settings() const { return Config; }
  TIcsSession &Session() { return IcsSession; }
  const TIcsSession &Session() const { return IcsSession; }
  TIcsBot &Bot() { return EnginePlayer; }
  const TIcsBot &Bot() const { return EnginePlayer; }
  // What a board shows while the session has no game.
  TBoardModel &IdleModel() { return Idle; }
  // Stopped by the tick as soon as the user plays or the engine plays the account.
  TLocalAnalysis &Analysis() { return LocalEngine; }
  const TLocalAnalysis &Analysis() const { return LocalEngine; }
  // Challenges and offers for the user to answer; the engine's answers while it plays.
  TOfferQueue &Offers() { return OfferQueue; }
  // The user's finished games and the opponents met.
  TGameStore &Store() { return Recorder.Store(); }
  // The user's rating as the last game of theirs gave it; empty: none yet.
  const std::string &MyRating() const { return Rating; }
  // When the 50 ms gate last opened (TickMs time).
  int64_t LastRefresh() const { return Refreshed; }
  // Where the sounds of the games go; null: the program is silent.
  void SetSound(TSoundService *sound) { SoundOut = sound; }

  void SetBoardSettings(const TBoardSettings &board) { Config.Board = board; }
  // The server the user chose, whether the engine plays its account there
  // (applied at once), and the status message that goes with it.
  void ChooseServer(const std::string &name, const TServerAddress &address, bool engineAccount);
  // The engine account switch alone, applied at once.
  void SetEngineAccount(bool on);
  // The engine player's settings and the PGN file of the user's games.
  void SetPlaySettings(const TBotSettings &bot, const std::string &pgnPath);
  // The engine's own settings; a running engine starts again with them when
  // the program, hash, threads or log changed. When the account's engine
  // does not start again, the account is switched off.
  void SetEngineSettings(const TBotSettings &bot);
  // Empty: no connection log; the log is opened (or closed) at once.
  void SetLogPath(const std::string &path);
  void SetPgnPath(const std::string &path) { Config.PgnPath = path; }
  // The console's recent commands, newest first.
  void SetRecentCommands(std::vector<std::string> commands);
  // Starts the engine player's engine, the front showing that it is busy.
  bool StartEngine();
  // The engine player's engine has started and not stopped.
  bool EngineRunning() const;
  // Starts the chosen engine when it is not running and its program is there.
  void PrepareEngine();
  // Starts the engine for its own options: empty when it runs and has
  // options the user may set, else why not.
  std::string EngineForOptions();

private:
  // The engine player's notifications.
  void OnStatus(const std::string &text, bool alert) override;
  void OnOutput(const std::string &text, const std::string &score) override;
  void OnAnswered(const std::string &text) override;
  void OnChallengeDeclined(const std::string &handle) override;
  TOpponentHistory OpponentHistory(const std::string &handle) override;

  void SetStatusMessage(const std::string &text, bool alert);
  void SessionState();
  void GameUpdate(TIcsGame &game);
  void GameEnded(TIcsGame &game);
  void SoundUpdate(TIcsGame &game, bool ended);
  void ServerEvent(const TIcsEvent &event);
  TPlayerFacts PlayerFacts() const;
  bool StoreOpened = false;
  bool IsHeard(const TIcsGame &game) const;
  // Once a second while the user's own clock runs under ten seconds.
  void LowTimeTick();

  // The record length each game had at its last update, by the game's serial.
  std::unordered_map<int32_t, int32_t> HeardPlies;
  int LowTimeTicked = -1;   // the second of the last low-time tick
  bool BotAnswered = false; // the engine's rules answered the event being handled
  // Declared first, so that they outlive the parts that may still speak.
  TCoreListener Nobody;
  TCoreListener *Front = &Nobody;
  std::string IniFile;
  std::string Program;
  // The game store: opened by the first LoadSettings; empty: none.
  std::string StorePath;
  TGameRecorder Recorder;
  TSettings Config;
  TIcsSession IcsSession;
  TIcsBot EnginePlayer;
  TBoardModel Idle;
  TLocalAnalysis LocalEngine;
  TOfferQueue OfferQueue;
  std::string Rating;
  std::string ShownStatus;
  int64_t Refreshed = 0;
  TSoundService *SoundOut = nullptr;
};
