#pragma once
// The program without its views: the session, the engine player and the idle
// model, created and wired in the order the window relies on, the settings
// applied to them, the main tick, the status line, the computer-account rule
// and the PGN file of the user's games. The window and the headless runner
// each put their own front on it through the notifications below.

#include "bot/bot.h"
#include "chess/boardmodel.h"
#include "ics/session.h"
#include "program/gamerecorder.h"
#include "program/localanalysis.h"
#include "program/offerqueue.h"
#include "program/wakeup.h"
#include "services/settings.h"
#include "services/sound.h"

#include <cstdint>
#include <functional>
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
  // the logs are named after it. The settings are not read yet.
  TAppCore(std::string iniPath, std::string programFile);
  ~TAppCore();
  TAppCore(const TAppCore &) = delete;
  TAppCore &operator=(const TAppCore &) = delete;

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
  // most every 50 ms the status line (OnStatusLine when it changed).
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

  std::string IniPath;
  std::string ProgramFile;
  // The game store: opened by the first LoadSettings; empty: none.
  std::string StorePath;
  TGameRecorder Recorder;
  TSettings Settings;
  TIcsSession Session;
  TIcsBot Bot;
  TBoardModel IdleModel;
  // Stopped by the tick as soon as the user plays or the engine plays the account.
  TLocalAnalysis Analysis;
  // Challenges and offers for the user to answer; the engine's answers while it plays.
  TOfferQueue Offers;
  std::string MyRating;
  std::string ShownStatus;
  int64_t LastRefresh = 0;
  // The front repaints a running clock on the 50 ms gate; empty: it shows none.
  std::function<bool()> ShowsRunningClock;
  // Where the sounds of the games go; null: the program is silent.
  TSoundService *Sound = nullptr;
  // Whether the game is the one in the front's selected tab; empty: every
  // game counts as selected.
  std::function<bool(const TIcsGame &game)> IsSelectedGame;

  // The front's notifications; each may be left empty.
  std::function<void(const std::string &text, bool alert)> OnStatusMessage;
  std::function<void(const std::string &line)> OnStatusLine;
  std::function<void(TIcsChat &chat, const std::string &text)> OnChatLine;
  std::function<void(TIcsChat &chat)> OnChatAdded;
  // Every classified server line, after the session and the engine player.
  std::function<void(const TIcsEvent &event)> OnServerEvent;
  std::function<void(const std::string &text, const std::string &score)> OnEngineLine;
  // After the core's own handling of a changed or ended game.
  std::function<void(TIcsGame &game)> OnGameUpdate;
  std::function<void(TIcsGame &game)> OnGameEnded;
  // A game leaves: the server took it away, or the user's next game replaces it.
  std::function<void(TIcsGame &game)> OnGameGone;
  // Earlier moves were put in front of the game's record (plies of them).
  std::function<void(TIcsGame &game, int plies)> OnHistoryAdded;
  std::function<void(TIcsGame &game, TSide side, const std::string &text, const std::string &score)>
      OnEngineReport;
  std::function<bool(const std::string &prompt, std::string &password)> OnPasswordPrompt;
  std::function<bool(const std::string &prompt, std::string &name)> OnLoginPrompt;
  // The session's state changed (after the password was stored and the
  // engine account applied).
  std::function<void()> OnStateShown;
  // The status message of a new session state, or of the engine account
  // switched off: what was said in an earlier state no longer holds.
  std::function<void(const std::string &text)> OnStateMessage;
  // A challenge or an offer now waits for the user (its sound is requested).
  std::function<void(const TPendingOffer &offer)> OnOfferArrived;
  // Around starting the engine, which may take a while: true before, false after.
  std::function<void(bool busy)> OnBusy;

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
};
