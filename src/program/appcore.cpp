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

std::string SiblingFile(const std::string &programFile, const std::string &suffix) {
  fs::path path(programFile);
  path.replace_extension();
  return path.string() + suffix;
}

std::string ComposeStatusLine(const std::string &botStatus, const std::string &sessionStatus) {
  if (botStatus.empty())
    return sessionStatus;
  return botStatus + "  \u00B7  " + sessionStatus;
}

std::string StartMessage(const std::string &host) {
  return "F2 connects to " + host + ". F1 shows the keys.";
}

std::string TAppCore::BesideProgram(const std::string &path) const {
  if (path.empty() || fs::path(path).has_parent_path())
    return path;
  return (fs::path(Program).parent_path() / path).string();
}

TAppCore::TAppCore(std::string iniPath, std::string programFile, TCoreListener *listener)
    : IniFile(std::move(iniPath)), Program(std::move(programFile)),
      StorePath(DefaultStorePath(Program, IniFile)),
      Recorder([this](const std::string &text) { SetStatusMessage(text, true); }),
      EnginePlayer(IcsSession),
      LocalEngine([this](const std::string &text,
                         const std::string &score) { Front->OnAnalysisLine(text, score); },
                  [this](int32_t whiteCentipawns) { Front->OnEvaluation(whiteCentipawns); },
                  [this](const std::string &why) { Front->OnAnalysisStopped(why); }),
      OfferQueue([this] { Front->OnOffersChanged(); }) {
  SetPgnSite("Ostrel ICS");
  Idle.OnMessage = [this](const std::string &text, bool alert) { SetStatusMessage(text, alert); };

  IcsSession.OnStateChange = [this] { SessionState(); };
  IcsSession.OnChatLine = [this](TIcsChat &chat, const std::string &text) {
    Front->OnChatLine(chat, text);
  };
  IcsSession.OnChatAdded = [this](TIcsChat &chat) { Front->OnChatAdded(chat); };
  IcsSession.OnGameUpdate = [this](TIcsGame &game) { GameUpdate(game); };
  IcsSession.OnGameEnded = [this](TIcsGame &game) { GameEnded(game); };
  IcsSession.OnHistoryAdded = [this](TIcsGame &game, int plies) {
    EnginePlayer.OnHistoryAdded(game, plies);
    Front->OnHistoryAdded(game, plies);
    Recorder.HistoryAdded(game);
  };
  IcsSession.OnGameGone = [this](TIcsGame &game) {
    HeardPlies.erase(game.Serial);
    Front->OnGameGone(game);
  };
  IcsSession.OnPasswordPrompt = [this](const std::string &prompt, std::string &password) {
    return Front->OnPasswordPrompt(prompt, password);
  };
  IcsSession.OnLoginPrompt = [this](const std::string &prompt, std::string &name) {
    return Front->OnLoginPrompt(prompt, name);
  };
  IcsSession.OnEngineReport = [this](TIcsGame &game, TSide side, const std::string &text,
                                     const std::string &score) {
    Front->OnEngineReport(game, side, text, score);
  };

  IcsSession.OnEvent = [this](const TIcsEvent &event) { ServerEvent(event); };
  IcsSession.OnAlert = [this](const std::string &text) { SetStatusMessage(text, true); };
  EnginePlayer.SetListener(this);
  EnginePlayer.EngineHost().SetIniPath(IniFile);
  EnginePlayer.EngineHost().SetProgramFile(Program);

  IcsSession.GetChat("shout", "Shouts");
  SetListener(listener);
}

TAppCore::~TAppCore() {
  // The notifications point into this object, and the bot goes first.
  IcsSession.OnStateChange = nullptr;
  IcsSession.OnEvent = nullptr;
}

void TAppCore::SetListener(TCoreListener *listener) {
  Front = listener ? listener : &Nobody;
}

bool TAppCore::LoadSettings(std::string *error) {
  const bool ok = ::LoadSettings(IniFile, Config, error);
  const TServerSettings &server = Config.Server;
  IcsSession.Address = server.Address;
  IcsSession.ServerName = server.ServerName;
  EnginePlayer.SetSettings(Config.Bot);
  if (!StoreOpened && !StorePath.empty()) {
    StoreOpened = true;
    Recorder.Open(StorePath);
  }
  for (const std::string &problem : Config.Bot.PoolProblems)
    SetStatusMessage("Settings: " + problem, true);
  std::string logError;
  if (!IcsSession.SetLogFile(BesideProgram(server.LogPath), &logError) && !logError.empty())
    SetStatusMessage(logError, true);
  return ok;
}

bool TAppCore::SaveSettings(std::string *error) {
  Config.Server.Address = IcsSession.Address;
  return ::SaveSettings(IniFile, Config, error);
}

void TAppCore::ChooseServer(const std::string &name, const TServerAddress &address,
                            bool engineAccount) {
  Config.Server.ServerName = name;
  IcsSession.Address = address;
  SetEngineAccount(engineAccount);
  ShowStateMessage();
}

void TAppCore::SetEngineAccount(bool on) {
  Config.Server.EngineAccount = on;
  ApplyEngineAccount();
}

void TAppCore::SetPlaySettings(const TBotSettings &bot, const std::string &pgnPath) {
  Config.Bot = bot;
  Config.PgnPath = pgnPath;
  EnginePlayer.SetSettings(bot);
}

void TAppCore::SetEngineSettings(const TBotSettings &bot) {
  const TBotSettings &old = EnginePlayer.Settings();
  const bool changed = bot.EnginePath != old.EnginePath || bot.Hash != old.Hash ||
                       bot.Threads != old.Threads || bot.LogUci != old.LogUci;
  Config.Bot = bot;
  EnginePlayer.SetSettings(bot);
  if (!changed || !EnginePlayer.EngineHost().Engine())
    return;
  EnginePlayer.EngineHost().Stop();
  if (EnginePlayer.Active() && !StartEngine())
    EnginePlayer.Deactivate();
}

bool TAppCore::StartEngine() {
  Front->OnBusy(true);
  const bool started = EnginePlayer.EngineHost().Start();
  Front->OnBusy(false);
  return started;
}

bool TAppCore::EngineRunning() const {
  return EnginePlayer.EngineHost().Engine() && EnginePlayer.EngineHost().Engine()->Running();
}

namespace {

bool ProgramThere(const std::string &program) {
  std::error_code error;
  return !program.empty() && fs::is_regular_file(program, error);
}

} // namespace

void TAppCore::PrepareEngine() {
  if (!EngineRunning() && ProgramThere(EnginePlayer.EngineHost().Program()))
    StartEngine();
}

std::string TAppCore::EngineForOptions() {
  if (!ProgramThere(EnginePlayer.EngineHost().Program()))
    return "Engine not found.";
  if (!StartEngine())
    return "The engine did not start.";
  return EnginePlayer.EngineHost().UserOptionCount() > 0 ? std::string()
                                                         : "This engine has no more options.";
}

void TAppCore::SetLogPath(const std::string &path) {
  Config.Server.LogPath = path;
  std::string error;
  if (!IcsSession.SetLogFile(BesideProgram(path), &error) && !error.empty())
    SetStatusMessage(error, true);
}

void TAppCore::SetRecentCommands(std::vector<std::string> commands) {
  Config.RecentCommands = std::move(commands);
}

bool TAppCore::DoConnect() {
  if (TrimBlanks(IcsSession.Address.Host).empty())
    return false;
  IcsSession.Guest = false;
  IcsSession.ConnectNow();
  return true;
}

void TAppCore::Tick() {
  IcsSession.Poll();
  EnginePlayer.Poll();
  LocalEngine.Poll();
  if (LocalEngine.Running())
    if (const std::string why = AnalysisRefusal(PlayingNow(), EnginePlayer.Active());
        !why.empty()) {
      LocalEngine.Stop();
      SetStatusMessage(why, true);
    }
  OfferQueue.Poll();
  // The store waits while a move is due, so a write never delays the move;
  // it catches up while the opponent thinks.
  if (Recorder.FlushDue() && !EnginePlayer.MoveDue())
    Recorder.Flush(IcsSession, PlayerFacts());
  const int64_t now = TickMs();
  if (now - Refreshed >= RefreshIntervalMs) {
    Refreshed = now;
    LowTimeTick();
    const std::string line = StatusLine();
    if (line != ShownStatus) {
      ShownStatus = line;
      Front->OnStatusLine(line);
    }
  }
}

std::string TAppCore::StatusLine() const {
  return ComposeStatusLine(EnginePlayer.StatusText(), IcsSession.StatusText());
}

void TAppCore::ApplyEngineAccount() {
  const bool wanted =
      Config.Server.EngineAccount && !IcsSession.Guest && IcsSession.State == ssOnline;
  if (EnginePlayer.Active() == wanted)
    return;
  if (wanted) {
    // The busy mark goes away even when starting the engine throws.
    struct TBusy {
      TCoreListener &Front;
      explicit TBusy(TCoreListener &front) : Front(front) { Front.OnBusy(true); }
      ~TBusy() { Front.OnBusy(false); }
    } busy(*Front);
    EnginePlayer.Activate();
  } else {
    EnginePlayer.Deactivate();
    ShowStateMessage();
  }
}

std::string TAppCore::StateMessage() const {
  return IcsSession.State == ssOffline ? StartMessage(IcsSession.Address.Host) : std::string();
}

void TAppCore::ShowStateMessage() {
  Front->OnStateMessage(StateMessage());
}

void TAppCore::AppendPgn(TIcsGame &game) {
  std::string error;
  if (!AppendGamePgn(Config.PgnPath, Program, game, &error))
    SetStatusMessage(error, true);
}

bool TAppCore::PlayingNow() const {
  return IcsSession.PlayingNow();
}

TBoardModel &TAppCore::ShownModel() {
  for (const auto &game : IcsSession.Games)
    if (game->IsPlaying())
      return *game;
  if (!IcsSession.Games.empty())
    return *IcsSession.Games.back();
  return Idle;
}

std::string TAppCore::StartAnalysis(const TPosition &pos) {
  if (const std::string why = AnalysisRefusal(PlayingNow(), EnginePlayer.Active()); !why.empty())
    return why;
  const std::string program = EnginePlayer.EngineHost().Program();
  if (program.empty())
    return "No engine chosen yet (Engine > Engine settings)";
  std::string error;
  return LocalEngine.Start(program, pos, error) ? std::string() : error;
}

void TAppCore::ServerEvent(const TIcsEvent &event) {
  BotAnswered = false;
  EnginePlayer.OnServerEvent(event);
  Front->OnServerEvent(event);
  // What the engine's rules leave unanswered (a takeback, say) is the user's to answer.
  if (BotAnswered || !OfferQueue.Take(event)) {
    OfferQueue.Settle(event);
    return;
  }
  if (SoundOut)
    SoundOut->RequestSound(sndChallenge);
  Front->OnOfferArrived(OfferQueue.Waiting().back());
}

void TAppCore::OnStatus(const std::string &text, bool alert) {
  SetStatusMessage(text, alert);
}

void TAppCore::OnOutput(const std::string &text, const std::string &score) {
  Front->OnEngineLine(text, score);
}

void TAppCore::OnAnswered(const std::string &text) {
  BotAnswered = true;
  OfferQueue.ShowNote(text);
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
  Front->OnStatusMessage(text, alert);
}

void TAppCore::SessionState() {
  if (IcsSession.State != ssOnline)
    OfferQueue.Clear();
  ShowStateMessage();
  if (IcsSession.PasswordToSave) {
    IcsSession.PasswordToSave = false;
    std::string error;
    if (!SaveSettings(&error) ||
        !SaveServerPassword(IniFile, Config.Server.ServerName, IcsSession.Address.Password, &error))
      SetStatusMessage(error, true);
  }
  if (IcsSession.State == ssOnline && IcsSession.Unregistered)
    SetStatusMessage(IcsSession.UnregisteredNote(), false);
  // The server never asked for the stored password of an unregistered name.
  if (IcsSession.State == ssOnline && !IcsSession.Guest && !IcsSession.Unregistered) {
    std::string error;
    if (!MovePasswordsToKeyring(IniFile, Config.Server.ServerName, IcsSession.Address.Password,
                                &error))
      SetStatusMessage(error, true);
  }
  ApplyEngineAccount();
  Front->OnStateShown();
}

void TAppCore::GameUpdate(TIcsGame &game) {
  game.OnMessage = [this](const std::string &text, bool alert) { SetStatusMessage(text, alert); };
  const std::optional<TSide> mine = game.MyColor();
  if (mine == TSide::White && !game.WhiteRating.empty() && game.WhiteRating != "0")
    Rating = game.WhiteRating;
  else if (mine == TSide::Black && !game.BlackRating.empty() && game.BlackRating != "0")
    Rating = game.BlackRating;
  if (game.IsPlaying() && !game.Activated) {
    game.Activated = true;
    // The user's finished games make way for the new one, as their tabs do.
    for (size_t i = IcsSession.Games.size(); i-- > 0;) {
      TIcsGame *other = IcsSession.Games[i].get();
      if (other != &game && other->Ended && other->MyColor()) {
        // A window lets the game go by its own way first; closing again is harmless.
        Front->OnGameGone(*other);
        const std::string key = "game:" + std::to_string(other->GameNo);
        if (TIcsChat *chat = IcsSession.FindChat(key))
          IcsSession.CloseChat(chat);
        IcsSession.CloseGame(other);
      }
    }
  }
  SoundUpdate(game, false);
  Front->OnGameUpdate(game);
  EnginePlayer.OnGameUpdate(game);
  Recorder.Update(game);
}

TPlayerFacts TAppCore::PlayerFacts() const {
  const TBotSettings &bot = Config.Bot;
  const std::string settings = "Hash=" + std::to_string(bot.Hash) +
                               " Threads=" + std::to_string(bot.Threads) +
                               " Ponder=" + (bot.Ponder ? "1" : "0") + " Book=" + bot.BookPath;
  return {IcsSession.EnginePlays, IcsSession.EnginePlays ? EnginePlayer.EngineName() : "",
          settings};
}

void TAppCore::SoundUpdate(TIcsGame &game, bool ended) {
  const auto heard = HeardPlies.find(game.Serial);
  const int32_t before = heard == HeardPlies.end() ? game.Game.PlyCount : heard->second;
  HeardPlies[game.Serial] = game.Game.PlyCount;
  if (!SoundOut || !IsHeard(game))
    return;
  // After the engine's move the opponent is to move: the mover is the user's side.
  const bool engineMoved = IcsSession.EnginePlays && game.IsPlaying() &&
                           game.MyColor() == Opponent(game.Game.Pos.SideToMove);
  if (const auto sound = SoundForUpdate({game.Game, before, ended, engineMoved}))
    SoundOut->RequestSound(*sound);
}

bool TAppCore::IsHeard(const TIcsGame &game) const {
  return GameIsHeard(Config.Board.GameSounds, game.MyColor().has_value(),
                     Front->IsSelectedGame(game));
}

void TAppCore::LowTimeTick() {
  int second = -1;
  for (const auto &game : IcsSession.Games)
    if (game->Relation == 1 && game->ClockRunning && !game->IsOver() && IsHeard(*game)) {
      second = LowTimeSecond(game->ClockMs(*game->MyColor()));
      break;
    }
  if (second >= 0 && second != LowTimeTicked && SoundOut)
    SoundOut->RequestSound(sndLowTime);
  LowTimeTicked = second;
}

void TAppCore::GameEnded(TIcsGame &game) {
  SoundUpdate(game, true);
  if (game.MyColor())
    AppendPgn(game);
  Front->OnGameEnded(game);
  EnginePlayer.OnGameEnd(game);
  if (game.MyColor())
    if (const std::string why = Recorder.Ended(game, PlayerFacts(), GamePgnText(game));
        !why.empty())
      IcsSession.AddLine(IcsSession.Console(), why);
}

TWakeSet TAppCore::WakeSet() const {
  TWakeSet wake;
  IcsSession.AddWakes(wake);
  wake.Watch(EnginePlayer.WakeDescriptor());
  wake.Watch(LocalEngine.WakeDescriptor());
  wake.Until(LocalEngine.NextDeadlineMs());
  wake.Until(IcsSession.NextDeadlineMs());
  wake.Until(EnginePlayer.NextDeadlineMs());
  wake.Until(OfferQueue.NextDeadlineMs());
  if (StatusLine() != ShownStatus || Front->ShowsRunningClock())
    wake.Until(Refreshed + RefreshIntervalMs);
  return wake;
}
