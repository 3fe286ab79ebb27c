/*
 * Ties the server session, the engine bot, analysis, offers, sounds and the game recorder
 * together, and turns their notifications into calls on optional user interface callbacks, each
 * checked before use. The constructor wires every session notification either to a member or
 * straight through to a callback. Tick is the periodic driver: it polls each part, flushes the
 * recorder while no move is due and refreshes the status line at most every RefreshIntervalMs.
 * WakeSet tells the caller when the next Tick is needed. LoadSettings copies the server address
 * into the session and opens the store, so it comes before DoConnect.
 */
#include "program/appcore.h"

#include "base/clock.h"
#include "base/text.h"
#include "chess/pgn.h"
#include "program/fileplaces.h"
#include "program/gamepgn.h"
#include "program/gamesound.h"
#include "services/secret.h"

#include <filesystem>

namespace fs = std::filesystem;

// Drops only the last extension: "/opt/ostrel.exe" with ".ini" gives "/opt/ostrel.ini", and a name
// without an extension just gets the suffix.
std::string SiblingFile(const std::string &programFile, const std::string &suffix) {
  fs::path path(programFile);
  path.replace_extension();
  return path.string() + suffix;
}

// Without bot text the session text stands alone; otherwise the two are joined by a middle dot
// with two spaces on each side.
std::string ComposeStatusLine(const std::string &botStatus, const std::string &sessionStatus) {
  if (botStatus.empty())
    return sessionStatus;
  return botStatus + "  \u00B7  " + sessionStatus;
}

std::string StartMessage(const std::string &host) {
  return "F2 connects to " + host + ". F1 shows the keys.";
}

// Only a bare file name is placed next to the program; an empty path, or one with any directory
// part, relative or absolute, is returned as given. E.g. "ics.log" with the program "/opt/ostrel"
// gives "/opt/ics.log".
std::string TAppCore::BesideProgram(const std::string &path) const {
  if (path.empty() || fs::path(path).has_parent_path())
    return path;
  return (fs::path(ProgramFile).parent_path() / path).string();
}

TAppCore::TAppCore(std::string iniPath, std::string programFile)
    : IniPath(std::move(iniPath)), ProgramFile(std::move(programFile)),
      StorePath(DefaultStorePath(ProgramFile, IniPath)), Bot(Session) {
  SetPgnSite("Ostrel ICS");
  // IdleModel is the board shown when there is no game, and its messages go to the status message.
  IdleModel.OnMessage = [this](const std::string &text, bool alert) {
    SetStatusMessage(text, alert);
  };

  Session.OnStateChange = [this] { SessionState(); };
  Session.OnChatLine = [this](TIcsChat &chat, const std::string &text) {
    if (OnChatLine)
      OnChatLine(chat, text);
  };
  Session.OnChatAdded = [this](TIcsChat &chat) {
    if (OnChatAdded)
      OnChatAdded(chat);
  };
  Session.OnGameUpdate = [this](TIcsGame &game) { GameUpdate(game); };
  Session.OnGameEnded = [this](TIcsGame &game) { GameEnded(game); };
  // The bot sees new history first, then the user interface, then the recorder.
  Session.OnHistoryAdded = [this](TIcsGame &game, int plies) {
    Bot.OnHistoryAdded(game, plies);
    if (OnHistoryAdded)
      OnHistoryAdded(game, plies);
    Recorder.HistoryAdded(game);
  };
  // Forgetting the game's heard plies keeps HeardPlies from growing with every game.
  Session.OnGameGone = [this](TIcsGame &game) {
    HeardPlies.erase(game.Serial);
    if (OnGameGone)
      OnGameGone(game);
  };
  // Without a callback the answer is false, so no password comes from here.
  Session.OnPasswordPrompt = [this](const std::string &prompt, std::string &password) {
    return OnPasswordPrompt && OnPasswordPrompt(prompt, password);
  };
  Session.OnLoginPrompt = [this](const std::string &prompt, std::string &name) {
    return OnLoginPrompt && OnLoginPrompt(prompt, name);
  };
  Session.OnEngineReport = [this](TIcsGame &game, TSide side, const std::string &text,
                                  const std::string &score) {
    if (OnEngineReport)
      OnEngineReport(game, side, text, score);
  };

  Session.OnEvent = [this](const TIcsEvent &event) { ServerEvent(event); };
  Session.OnAlert = [this](const std::string &text) { SetStatusMessage(text, true); };
  Bot.SetListener(this);
  Bot.EngineHost().SetIniPath(IniPath);
  Bot.EngineHost().SetProgramFile(ProgramFile);
  Recorder.OnProblem = [this](const std::string &text) { SetStatusMessage(text, true); };

  Session.GetChat("shout", "Shouts");
}

TAppCore::~TAppCore() {
  // The notifications point into this object, and the bot goes first.
  Session.OnStateChange = nullptr;
  Session.OnEvent = nullptr;
}

// The address and bot settings are copied even when loading fails, so whatever Settings holds
// still reaches the session. The store is opened at most once per object, however often settings
// are reloaded. The result is that of the load alone; problems with pools or the log file go to
// the status message.
bool TAppCore::LoadSettings(std::string *error) {
  const bool ok = ::LoadSettings(IniPath, Settings, error);
  const TServerSettings &server = Settings.Server;
  Session.Address = server.Address;
  Session.ServerName = server.ServerName;
  Bot.SetSettings(Settings.Bot);
  if (!StoreOpened && !StorePath.empty()) {
    StoreOpened = true;
    Recorder.Open(StorePath);
  }
  for (const std::string &problem : Settings.Bot.PoolProblems)
    SetStatusMessage("Settings: " + problem, true);
  std::string logError;
  if (!Session.SetLogFile(BesideProgram(server.LogPath), &logError) && !logError.empty())
    SetStatusMessage(logError, true);
  return ok;
}

// The session's address may have changed since loading, so it is copied back before saving.
bool TAppCore::SaveSettings(std::string *error) {
  Settings.Server.Address = Session.Address;
  return ::SaveSettings(IniPath, Settings, error);
}

// A host made only of blanks refuses the connect; Guest is cleared for every connect, and
// ApplyEngineAccount and SessionState treat a guest differently.
bool TAppCore::DoConnect() {
  if (TrimBlanks(Session.Address.Host).empty())
    return false;
  Session.Guest = false;
  Session.ConnectNow();
  return true;
}

// Analysis that becomes refused while running, for example once a game is being played, is stopped
// and the reason is shown.
void TAppCore::Tick() {
  Session.Poll();
  Bot.Poll();
  Analysis.Poll();
  if (Analysis.Running())
    if (const std::string why = AnalysisRefusal(PlayingNow(), Bot.Active()); !why.empty()) {
      Analysis.Stop();
      SetStatusMessage(why, true);
    }
  Offers.Poll();
  // The store waits while a move is due, so a write never delays the move;
  // it catches up while the opponent thinks.
  if (Recorder.FlushDue() && !Bot.MoveDue())
    Recorder.Flush(Session, PlayerFacts());
  // The status line is rebuilt at most every RefreshIntervalMs, and OnStatusLine fires only when
  // the text has changed.
  const int64_t now = TickMs();
  if (now - LastRefresh >= RefreshIntervalMs) {
    LastRefresh = now;
    LowTimeTick();
    const std::string line = StatusLine();
    if (line != ShownStatus) {
      ShownStatus = line;
      if (OnStatusLine)
        OnStatusLine(line);
    }
  }
}

std::string TAppCore::StatusLine() const {
  return ComposeStatusLine(Bot.StatusText(), Session.StatusText());
}

// Runs on every state change and compares the wanted state with the bot's, so repeated calls do
// nothing. TBusy calls OnBusy(true) before Activate and OnBusy(false) when the block is left, also
// when Activate throws.
void TAppCore::ApplyEngineAccount() {
  const bool wanted = Settings.Server.EngineAccount && !Session.Guest && Session.State == ssOnline;
  if (Bot.Active() == wanted)
    return;
  if (wanted) {
    struct TBusy {
      const std::function<void(bool)> &Notify;
      explicit TBusy(const std::function<void(bool)> &notify) : Notify(notify) {
        if (Notify)
          Notify(true);
      }
      ~TBusy() {
        if (Notify)
          Notify(false);
      }
    } busy(OnBusy);
    Bot.Activate();
  } else {
    Bot.Deactivate();
    ShowStateMessage();
  }
}

// Only the offline state has a message; every other state gives an empty text.
std::string TAppCore::StateMessage() const {
  return Session.State == ssOffline ? StartMessage(Session.Address.Host) : std::string();
}

void TAppCore::ShowStateMessage() {
  if (OnStateMessage)
    OnStateMessage(StateMessage());
}

void TAppCore::AppendPgn(TIcsGame &game) {
  std::string error;
  if (!AppendGamePgn(Settings.PgnPath, ProgramFile, game, &error))
    SetStatusMessage(error, true);
}

bool TAppCore::PlayingNow() const {
  return Session.PlayingNow();
}

// A game being played wins; otherwise the last game in the list; otherwise IdleModel.
TBoardModel &TAppCore::ShownModel() {
  for (const auto &game : Session.Games)
    if (game->IsPlaying())
      return *game;
  if (!Session.Games.empty())
    return *Session.Games.back();
  return IdleModel;
}

std::string TAppCore::StartAnalysis(const TPosition &pos) {
  if (const std::string why = AnalysisRefusal(PlayingNow(), Bot.Active()); !why.empty())
    return why;
  const std::string program = Bot.EngineHost().Program();
  if (program.empty())
    return "No engine chosen yet (Engine > Engine settings)";
  std::string error;
  return Analysis.Start(program, pos, error) ? std::string() : error;
}

// BotAnswered is cleared so that only an OnAnswered during this Bot call counts. When the bot
// answered, or Offers does not take the event, Settle runs and nothing is shown; otherwise a
// challenge sound plays and OnOfferArrived gets the newest waiting offer.
void TAppCore::ServerEvent(const TIcsEvent &event) {
  BotAnswered = false;
  Bot.OnServerEvent(event);
  if (OnServerEvent)
    OnServerEvent(event);
  // What the engine's rules leave unanswered (a takeback, say) is the user's to answer.
  if (BotAnswered || !Offers.Take(event)) {
    Offers.Settle(event);
    return;
  }
  if (Sound)
    Sound->RequestSound(sndChallenge);
  if (OnOfferArrived)
    OnOfferArrived(Offers.Waiting().back());
}

void TAppCore::OnStatus(const std::string &text, bool alert) {
  SetStatusMessage(text, alert);
}

void TAppCore::OnOutput(const std::string &text, const std::string &score) {
  if (OnEngineLine)
    OnEngineLine(text, score);
}

void TAppCore::OnAnswered(const std::string &text) {
  BotAnswered = true;
  Offers.ShowNote(text);
}

void TAppCore::OnChallengeDeclined(const std::string &handle) {
  Recorder.Store().NoteDeclinedChallenge(handle);
}

TOpponentHistory TAppCore::OpponentHistory(const std::string &handle) {
  const TOpponentRecord record = Recorder.Opponent(handle);
  return TOpponentHistory{record.GamesLastDay, record.ConsecutiveGames, record.AbortsLastWeek,
                          record.DisconnectsLastWeek};
}

void TAppCore::SetStatusMessage(const std::string &text, bool alert) {
  if (OnStatusMessage)
    OnStatusMessage(text, alert);
}

// Offers are dropped whenever the state is not online. A password the session marked for saving is
// saved once, settings first and then the password; either failure shows its error.
// ApplyEngineAccount comes last, so the bot sees the state after all of this.
void TAppCore::SessionState() {
  if (Session.State != ssOnline)
    Offers.Clear();
  ShowStateMessage();
  if (Session.PasswordToSave) {
    Session.PasswordToSave = false;
    std::string error;
    if (!SaveSettings(&error) ||
        !SaveServerPassword(IniPath, Settings.Server.ServerName, Session.Address.Password, &error))
      SetStatusMessage(error, true);
  }
  if (Session.State == ssOnline && Session.Unregistered)
    SetStatusMessage(Session.UnregisteredNote(), false);
  // The server never asked for the stored password of an unregistered name.
  if (Session.State == ssOnline && !Session.Guest && !Session.Unregistered) {
    std::string error;
    if (!MovePasswordsToKeyring(IniPath, Settings.Server.ServerName, Session.Address.Password,
                                &error))
      SetStatusMessage(error, true);
  }
  ApplyEngineAccount();
  if (OnStateShown)
    OnStateShown();
}

void TAppCore::GameUpdate(TIcsGame &game) {
  game.OnMessage = [this](const std::string &text, bool alert) { SetStatusMessage(text, alert); };
  const std::optional<TSide> mine = game.MyColor();
  // An empty rating or "0" is skipped, so MyRating keeps the last real value.
  if (mine == TSide::White && !game.WhiteRating.empty() && game.WhiteRating != "0")
    MyRating = game.WhiteRating;
  else if (mine == TSide::Black && !game.BlackRating.empty() && game.BlackRating != "0")
    MyRating = game.BlackRating;
  if (game.IsPlaying() && !game.Activated) {
    game.Activated = true;
    // The user's finished games make way for the new one, as their tabs do.
    for (size_t i = Session.Games.size(); i-- > 0;) {
      TIcsGame *other = Session.Games[i].get();
      if (other != &game && other->Ended && other->MyColor()) {
        // A window lets the game go by its own way first; closing again is harmless.
        if (OnGameGone)
          OnGameGone(*other);
        const std::string key = "game:" + std::to_string(other->GameNo);
        if (TIcsChat *chat = Session.FindChat(key))
          Session.CloseChat(chat);
        Session.CloseGame(other);
      }
    }
  }
  SoundUpdate(game, false);
  if (OnGameUpdate)
    OnGameUpdate(game);
  Bot.OnGameUpdate(game);
  Recorder.Update(game);
}

// The settings text reads, for example, "Hash=64 Threads=2 Ponder=0 Book=" with no book; the
// engine name is empty unless the engine plays.
TPlayerFacts TAppCore::PlayerFacts() const {
  const TBotSettings &bot = Settings.Bot;
  const std::string settings = "Hash=" + std::to_string(bot.Hash) +
                               " Threads=" + std::to_string(bot.Threads) +
                               " Ponder=" + (bot.Ponder ? "1" : "0") + " Book=" + bot.BookPath;
  return {Session.EnginePlays, Session.EnginePlays ? Bot.EngineName() : "", settings};
}

// The first update of a game takes its own ply count as before, so no earlier plies count as new.
// HeardPlies is updated before the early return, so the count stays current while the game is not
// heard.
void TAppCore::SoundUpdate(TIcsGame &game, bool ended) {
  const auto heard = HeardPlies.find(game.Serial);
  const int32_t before = heard == HeardPlies.end() ? game.Game.PlyCount : heard->second;
  HeardPlies[game.Serial] = game.Game.PlyCount;
  if (!Sound || !IsHeard(game))
    return;
  // After the engine's move the opponent is to move: the mover is the user's side.
  const bool engineMoved = Session.EnginePlays && game.IsPlaying() &&
                           game.MyColor() == Opponent(game.Game.Pos.SideToMove);
  if (const auto sound = SoundForUpdate({game.Game, before, ended, engineMoved}))
    Sound->RequestSound(*sound);
}

bool TAppCore::IsHeard(const TIcsGame &game) const {
  // Without IsSelectedGame every game counts as selected.
  const bool selected = !IsSelectedGame || IsSelectedGame(game);
  return GameIsHeard(Settings.Board.GameSounds, game.MyColor().has_value(), selected);
}

// Only the first heard game with a running clock, Relation 1 and not over is used. The sound plays
// each time LowTimeSecond gives a new non-negative second, e.g. 10 then 9; -1 resets, so the next
// low second sounds again.
void TAppCore::LowTimeTick() {
  int second = -1;
  for (const auto &game : Session.Games)
    if (game->Relation == 1 && game->ClockRunning && !game->IsOver() && IsHeard(*game)) {
      second = LowTimeSecond(game->ClockMs(*game->MyColor()));
      break;
    }
  if (second >= 0 && second != LowTimeTicked && Sound)
    Sound->RequestSound(sndLowTime);
  LowTimeTicked = second;
}

// The PGN is appended and the recorder told only for games with a side of the user's; what the
// recorder returns is written to the console.
void TAppCore::GameEnded(TIcsGame &game) {
  SoundUpdate(game, true);
  if (game.MyColor())
    AppendPgn(game);
  if (OnGameEnded)
    OnGameEnded(game);
  Bot.OnGameEnd(game);
  if (game.MyColor())
    if (const std::string why = Recorder.Ended(game, PlayerFacts(), GamePgnText(game));
        !why.empty())
      Session.AddLine(Session.Console(), why);
}

// The refresh deadline is added only when the status line would change or a running clock is
// shown, so an idle program does not wake every interval.
TWakeSet TAppCore::WakeSet() const {
  TWakeSet wake;
  Session.AddWakes(wake);
  wake.Watch(Bot.WakeDescriptor());
  wake.Watch(Analysis.WakeDescriptor());
  wake.Until(Analysis.NextDeadlineMs());
  wake.Until(Session.NextDeadlineMs());
  wake.Until(Bot.NextDeadlineMs());
  wake.Until(Offers.NextDeadlineMs());
  if (StatusLine() != ShownStatus || (ShowsRunningClock && ShowsRunningClock()))
    wake.Until(LastRefresh + RefreshIntervalMs);
  return wake;
}
