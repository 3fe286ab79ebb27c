/*
 * Builds the main window around one TAppCore and keeps the two in step. The constructor runs in a
 * fixed order: controls, parts, menus, core callbacks, the optional self-test, views, analysis,
 * then settings, layout and appearance, and last the tick driver. Later steps use what earlier
 * ones made; for example, TAnalysisControl takes the board view that BuildViews creates. WireCore
 * installs lambdas on the core that call back into the window, and the destructor clears several
 * of them before the window's parts go. The tick driver calls Tick, which advances the self-test,
 * the core, the lobby and the cursor blink, repaints running clocks and plays sound on each core
 * refresh, while WakeSet tells the driver when to wake next.
 */
#include "app/mainform.h"

#include "app/analysiscontrol.h"
#include "app/application.h"
#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/cursorblink.h"
#include "app/desktopnotifier.h"
#include "app/enginepanes.h"
#include "app/gametabs.h"
#include "app/lobbytab.h"
#include "app/offerbar.h"
#include "app/splitterbar.h"
#include "app/tabcontrol.h"
#include "app/tickdriver.h"
#include "app/typedhistory.h"
#include "base/clock.h"
#include "dialogs/matchdialog.h"
#include "dialogs/messagebox.h"
#include "dialogs/seekdialog.h"
#include "program/selftest.h"
#include "sound/qtsounddevice.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/fonts.h"
#include "views/holdingsview.h"
#include "views/palette.h"
#include "views/playerbar.h"
#include "views/sideview.h"
#include "views/statusview.h"
#include "views/textconvert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

std::string VersionText() {
  return OSTREL_VERSION;
}

std::string MainCaption(const std::string &sessionStatus) {
  return "Ostrel ICS " + VersionText() + " - " + sessionStatus;
}

// Wires the parts CreateControls made: Enter in the console or chat input reaches OnTyped, tab and
// pane callbacks reach the window or the session, and the dialog hooks get their defaults for
// tests to replace.
void TMainForm::CreateParts() {
  Typed = new TTypedHistory(this);
  Typed->Watch(ConsolePane->Input());
  Typed->Watch(Chats->Input());
  Typed->OnEnter = [this](QLineEdit *edit, const std::string &text) { OnTyped(edit, text); };

  Games->OnCurrentChanged = [this] { ShowCurrentTab(); };
  Games->OnClosed = [this](TIcsGame &game) { OnGameTabClosed(game); };
  Games->OnStripChanged = [this] { FitRegions(); };
  Chats->OnClosed = [this](TIcsChat &chat) { Core.Session.CloseChat(&chat); };
  ConsolePane->OnTell = [this](const std::string &handle) {
    // The key is lower-cased, so "Foo" and "foo" both give "tell:foo"; the handle as typed is
    // passed as well.
    Chats->Select(Core.Session.GetChat("tell:" + Q(handle).toLower().toStdString(), handle));
  };
  // AskMatchCommand is assigned on the next line, but this lambda reads it only when called, so a
  // later replacement by tests still takes effect. SendAsked drops the empty command a cancelled
  // dialog gives.
  ConsolePane->OnMatch = [this](const std::string &handle) { SendAsked(AskMatchCommand(handle)); };
  AskMatchCommand = [this](const std::string &handle) { return AskMatch(this, handle); };
  Chats->View()->OnNameMenu = [this](const std::string &handle, QPoint at) {
    ConsolePane->PopupPlayerMenu(handle, at);
  };
  // Routes through ConsolePane->OnTell, set above, so a double-clicked name opens its tell chat
  // the same way.
  Chats->View()->OnNameDoubleClick = [this](const std::string &handle) {
    ConsolePane->OnTell(handle);
  };
  OfferBarView = new TOfferBar(pnlBoard, Core.Offers);
  OfferBarView->OnCommand = [this](const std::string &command) {
    Core.Session.SendCommand(command, true);
  };
  Notices = std::make_unique<TDesktopNotifier>(Core.Settings.Board);
  Notices->WindowActive = [this] { return isActiveWindow(); };
  AskSeekCommand = [this] { return AskSeek(this); };
  AskPgnFile = [this](const QString &suggested) {
    // DontConfirmOverwrite is passed because DoSavePGN asks its own save-mode question for a file
    // that exists.
    return QFileDialog::getSaveFileName(this, "Save PGN", suggested, "PGN (*.pgn)", nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  AskPgnSaveMode = [this](const QString &fileName) { return AskSaveMode(this, fileName); };
  // Chats opened before the window was wired (the shouts).
  for (const auto &chat : Core.Session.Chats)
    if (chat.get() != &Core.Session.Console())
      Chats->Add(*chat);
  // The lobby is a page of the chat tabs' control; GiveLobbyRoom runs whenever a page is shown.
  LobbyTab = new TLobbyTab(Chats->Control());
  LobbyTab->OnCommand = [this](const std::string &command) {
    Core.Session.SendCommand(command, true);
  };
  LobbyTab->OnAskListing = [this](const std::string &command, TListingKind kind) {
    Core.Session.AskListing(command, kind);
  };
  Chats->AddPage("Lobby", LobbyTab);
  Chats->OnPageShown = [this] { GiveLobbyRoom(); };
}

TMainForm::TMainForm(const std::string &iniPath, const std::string &programFile, bool selfTestMode)
    : Core(iniPath, programFile), SelfTestMode(selfTestMode) {
  setWindowTitle("Ostrel ICS");
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColBackground);
  setPalette(colours);
  setAutoFillBackground(true);
  ApplyFont(*this, "ui", 10, ColText);
  // The design minimum at this screen's density, but never more than the screen.
  const QRect screenRect = screen() ? screen()->availableGeometry() : QRect(0, 0, 800, 560);
  // Worked through: where Scaled(800) is 1000 and the screen is 900 wide, min(1000, max(800, 900))
  // gives 900. On a 700-wide screen it gives 800, the design value.
  setMinimumSize(std::min(Scaled(800), std::max(800, screenRect.width())),
                 std::min(Scaled(560), std::max(560, screenRect.height())));

  // These defaults show real message boxes; tests replace the members with their own answers.
  AskQuestion = [this](const QString &caption, const QString &text) {
    return ShowMessageBox(this, caption, text, true);
  };
  AskCloseDuringGame = [this](const QString &caption, const QString &text) {
    return AfterGameAnswer(BuildAfterGameBox(this, caption, text)->exec());
  };
  ReportError = [this](const QString &text) { ShowMessageBox(this, "Ostrel ICS", text, false); };

  // Sound problems appear as alert status messages prefixed "Sound: ". The core reaches the
  // service through Core.Sound, which the destructor clears.
  SoundDevice = MakeQtSoundDevice(
      [this](const std::string &note) { SetStatusMessage("Sound: " + note, true); });
  Sound = std::make_unique<TSoundService>(*SoundDevice);
  Core.Sound = Sound.get();

  CreateControls();
  CreateParts();
  CreateMenus();
  WireCore();
  if (SelfTestMode) {
    SelfTest = std::make_unique<TSelfTest>(Core);
    // Each line is flushed at once, so a reader of stdout sees progress as it happens.
    SelfTest->Print = [](const std::string &line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
    SelfTest->LogPath = SiblingFile(Core.ProgramFile, "_selftest.log");
    SelfTest->TimeoutMs = SelfTestTimeoutMs();
    // Falls back to the idle model while the board has no view or no model.
    SelfTest->ShownBoard = [this]() -> const TBoardModel & {
      return BoardView && BoardView->Model() ? *BoardView->Model() : Core.IdleModel;
    };
  }
  BuildViews();
  // Needs the board view, so it must come after BuildViews.
  Analysis = new TAnalysisControl(*this, *BoardView);

  std::string error;
  // A settings failure does not stop the window; it shows as an alert, since StatusView exists by
  // now.
  if (!Core.LoadSettings(&error))
    SetStatusMessage(error, true);
  miLog->setChecked(!Core.Settings.Server.LogPath.empty());
  LoadWindowSettings();
  PlaceViews();
  ApplyAppearance();

  // The tick driver comes last because Tick and WakeSet use the lobby, the cursor blink and the
  // sound service made above. A blink deadline re-arms the driver so it wakes in time.
  CursorBlink = new TCursorBlink(this);
  Timer = new TTickDriver([this] { Tick(); }, [this] { return WakeSet(); }, this);
  CursorBlink->OnDeadline = [this] { Timer->Rearm(); };
  Timer->SetEnabled(true);

  // The first display shows the idle model, the menus and the session's state.
  ShowCurrentTab();
  UpdateMenus();
  OnSessionState();
  Core.ShowStateMessage();
}

TMainForm::~TMainForm() {
  // Core is a member and is destroyed after this body, so these callbacks and the sound pointer
  // are cleared first; the tick driver is stopped so no Tick runs during teardown.
  Core.OnStatusMessage = nullptr;
  Core.OnStateMessage = nullptr;
  Core.OnStateShown = nullptr;
  Core.OnServerEvent = nullptr;
  Core.OnBusy = nullptr;
  Core.ShowsRunningClock = nullptr;
  Core.IsSelectedGame = nullptr;
  Core.OnOfferArrived = nullptr;
  Core.Offers.OnChange = nullptr;
  Timer->SetEnabled(false);
  Core.Sound = nullptr;
  // The views point at the idle model and the games: they go before the core.
  delete takeCentralWidget();
}

// Each lambda captures this; the core calls them as the session, the engine player and the offers
// change.
void TMainForm::WireCore() {
  Core.OnStatusMessage = [this](const std::string &text, bool alert) {
    SetStatusMessage(text, alert);
  };
  Core.OnStatusLine = [this](const std::string &line) {
    const QString text = Q(line);
    if (text == StatusView->RightText)
      return;
    StatusView->RightText = text;
    RepaintStatus();
  };
  Core.OnStateShown = [this] { OnSessionState(); };
  Core.OnStateMessage = [this](const std::string &text) {
    // An alert tells why the session is offline: it stays until the next attempt.
    if (Core.Session.State == ssOffline && StatusView->StatusAlert)
      return;
    SetStatusMessage(text, false);
  };
  // The core asks the window, not the tabs, whether a running clock is in view and which game is
  // selected.
  Core.ShowsRunningClock = [this] { return ShowsRunningClock(); };
  Core.IsSelectedGame = [this](const TIcsGame &game) { return &game == Games->Current(); };
  Core.OnPasswordPrompt = [this](const std::string &prompt, std::string &password) {
    return OnPasswordPrompt(prompt, password);
  };
  // Pushes and pops the override cursor, so the core's busy calls must come in pairs.
  Core.OnBusy = [](bool busy) {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  Core.OnChatAdded = [this](TIcsChat &chat) {
    if (&chat != &Core.Session.Console())
      Chats->Add(chat);
  };
  Core.OnChatLine = [this](TIcsChat &chat, const std::string &text) { OnChatLine(chat, text); };
  Core.OnServerEvent = [this](const TIcsEvent &event) { LobbyTab->TakeEvent(event); };
  // A game the server or the core takes away leaves by the tab's own close,
  // its game chat with it.
  Core.OnGameGone = [this](TIcsGame &game) {
    Chats->CloseKey("game:" + std::to_string(game.GameNo));
    Games->Close(Games->IndexOf(&game));
  };
  Core.OnGameUpdate = [this](TIcsGame &game) { OnGameUpdate(game); };
  Core.OnGameEnded = [this](TIcsGame &game) { OnGameEnded(game); };
  Core.OnEngineLine = [this](const std::string &text, const std::string &score) {
    Engines->EngineLine(Core.Bot.EngineName(), text, score);
  };
  Core.OnEngineReport = [this](TIcsGame &game, TSide side, const std::string &text,
                               const std::string &score) {
    OnEngineReport(game, side, text, score);
  };
  Core.Offers.OnChange = [this] { OfferBarView->Refresh(); };
  Core.OnOfferArrived = [this](const TPendingOffer &offer) {
    Notices->Notice(ntChallenge, "Ostrel ICS", Q(OfferText(offer)));
  };
}

// Every view starts on the idle model until ShowCurrentTab gives it the current one. The board's
// events also pass through this window's eventFilter.
void TMainForm::BuildViews() {
  StatusView = new TStatusView(pnlStatus);
  pnlStatus->setFixedHeight(StatusView->PreferredHeight());
  BoardView = new TBoardView(pnlBoard, &Core.IdleModel);
  BoardView->SetSettings(&Core.Settings.Board);
  BoardView->OnResized = [this](TBoardView *) { OnBoardResized(); };
  BoardView->installEventFilter(this);
  SideView = new TSideView(pnlMoves, &Core.IdleModel);
  SideView->Settings = &Core.Settings.Board;
  TopBar = new TPlayerBar(pnlBoard, &Core.IdleModel, true);
  TopBar->setObjectName("top player");
  BottomBar = new TPlayerBar(pnlBoard, &Core.IdleModel, false);
  BottomBar->setObjectName("bottom player");
  TopHand = new THoldingsView(pnlBoard, &Core.IdleModel, BoardView, true);
  TopHand->setObjectName("top hand");
  BottomHand = new THoldingsView(pnlBoard, &Core.IdleModel, BoardView, false);
  BottomHand->setObjectName("bottom hand");
  BoardView->OnStepped = [this] { OnStepped(); };
  SideView->OnStepped = [this] { OnStepped(); };
  // A double-click on the rail sets the board share back to 0, the automatic share, and applies
  // it.
  Rail->OnDoubleClick = [this] {
    BoardRatio = 0;
    ApplyBoardShare();
    if (SideView)
      RepaintGameViews();
  };
  // The hover state is kept for the rail's painting.
  Rail->OnHover = [this](bool hovered) {
    RailHover = hovered;
    Rail->update();
  };
}

void TMainForm::Tick() {
  // The tab counts are handed to the self-test before its step, so the step sees the current
  // layout.
  if (SelfTestMode && SelfTest) {
    SelfTest->GameTabs = Games->Count();
    SelfTest->ChatTabs = Chats->Count();
  }
  // When Step returns false the self-test ends, and the window closes once the event loop runs
  // again.
  if (SelfTestMode && SelfTest && !SelfTest->Step()) {
    SelfTestMode = false;
    QTimer::singleShot(0, this, &QWidget::close);
  }
  // Comparing LastRefresh before and after Core.Tick shows whether the core refreshed during this
  // tick.
  const int64_t lastRefresh = Core.LastRefresh;
  Core.Tick();
  LobbyTab->Flush(TickMs());
  CursorBlink->Tick(TickMs());
  // The core's 50 ms gate opened: the shown clock counts down and the most
  // important sound of the period plays.
  if (Core.LastRefresh != lastRefresh) {
    if (ShowsRunningClock() && SideView) {
      TopBar->update();
      BottomBar->update();
    }
    Sound->Service();
  }
  // The console is flushed on every tick, not only on refreshes.
  ConsolePane->Flush();
}

// Starts from the core's wake set and adds, through Until, the deadlines of pending sound, the
// lobby flush, the cursor blink and the self-test. Pending sound waits for the next refresh: a
// last refresh at 1000 ms with a 50 ms interval gives 1050.
TWakeSet TMainForm::WakeSet() const {
  TWakeSet wake = Core.WakeSet();
  if (Sound->HasPending())
    wake.Until(Core.LastRefresh + TAppCore::RefreshIntervalMs);
  wake.Until(LobbyTab->FlushDueMs());
  wake.Until(CursorBlink->DueMs());
  if (SelfTestMode && SelfTest)
    wake.Until(SelfTest->NextDeadlineMs());
  return wake;
}

// Returns 0 only when a self-test exists and has passed; a run without a self-test gives 1.
int TMainForm::SelfTestExitCode() const {
  return SelfTest && SelfTest->Passed ? 0 : 1;
}

// The alert flag also decides whether OnStateMessage may overwrite this text while offline.
void TMainForm::SetStatusMessage(const std::string &text, bool alert) {
  StatusView->StatusText = Q(text);
  StatusView->StatusAlert = alert;
  RepaintStatus();
}

// The null check lets this run before BuildViews creates the status view.
void TMainForm::RepaintStatus() {
  if (StatusView)
    StatusView->update();
}

void TMainForm::OnBoardResized() {
  if (SideView)
    SideView->update();
  Rail->update();
}

// Going offline clears the lobby. With no current game, the idle headline depends on the session
// and the rating, so ShowCurrentTab rebuilds it.
void TMainForm::OnSessionState() {
  StatusView->RightText = Q(Core.StatusLine());
  RepaintStatus();
  setWindowTitle(Q(MainCaption(Core.Session.StatusText())));
  if (Core.Session.State == ssOffline)
    LobbyTab->Forget();
  if (!Games->Current())
    ShowCurrentTab();
  Core.ApplyEngineAccount();
  UpdateMenus();
}

void TMainForm::SendAsked(const std::string &command) {
  if (!command.empty())
    Core.Session.SendCommand(command, true);
}

bool TMainForm::ShowsRunningClock() const {
  TIcsGame *game = Games->Current();
  return game && game->ClockRunning && !game->IsOver();
}

// Draw, Abort and Resign need the session online and a running game of the user's in view. Close
// needs a game that is not such a game: an observed game enables Close and disables Draw.
// Disconnect also stays enabled offline while a reconnect is pending.
void TMainForm::UpdateMenus() {
  const TIcsSession &session = Core.Session;
  const bool offline = session.State == ssOffline;
  miConnect->setEnabled(offline);
  miConnectGuest->setEnabled(offline);
  miDisconnect->setEnabled(!offline || session.IsReconnectPending());
  TIcsGame *game = Games->Current();
  const bool myRunningGame = game && game->IsPlaying() && !game->IsOver();
  const bool playing = session.State == ssOnline && myRunningGame;
  for (QAction *item : {miSeek, miMatch, miUnseek})
    item->setEnabled(session.State == ssOnline);
  miDraw->setEnabled(playing);
  miAbort->setEnabled(playing);
  miResign->setEnabled(playing);
  miClose->setEnabled(game && !myRunningGame);
  ShowEnginePanes();
}

// Asks once, at the first running game found, and returns the user's answer; with no running game
// it returns true. The action fills the question, e.g. "Close anyway?".
bool TMainForm::ConfirmLeavingGames(const std::string &action) {
  for (const auto &game : Core.Session.Games)
    if (game->IsPlaying() && !game->IsOver())
      return AskQuestion("Ostrel ICS",
                         Q("A game of yours is being played: the server will adjourn it (it goes "
                           "on when both of you are back).\n" +
                           action + " anyway?"));
  return true;
}

void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (ShownOnce)
    return;
  ShownOnce = true;
  // Saved sizes are applied once, after the first show, through a zero timer; later shows skip
  // this.
  QTimer::singleShot(0, this, &TMainForm::ApplySavedSizes);
}

// Returns false to keep the window open. While the engine plays, answer 1 closes now, answer 2
// stops the bot after this game and sets CloseAfterGame, and any other answer keeps the window. A
// failed settings save is reported but does not stop the close. The driver is stopped before the
// session disconnects.
bool TMainForm::FormCloseQuery() {
  if (Core.Bot.Active() && Core.Session.PlayingNow()) {
    const int answer = AskCloseDuringGame(
        "Ostrel ICS", "The engine is playing a game: the server will adjourn it (it goes on when "
                      "both of you are back).\nClose anyway, or after the game?");
    if (answer == 2) {
      Core.Bot.StopAfterThisGame();
      CloseAfterGame = true;
      SetStatusMessage("The window closes after this game", false);
    }
    if (answer != 1)
      return false;
  } else if (!ConfirmLeavingGames("Close")) {
    return false;
  }
  std::string error;
  if (!SaveWindowSettings(&error))
    ReportError(Q("The window's settings were not saved: " + error));
  Timer->SetEnabled(false);
  Core.Session.Disconnect();
  return true;
}

void TMainForm::closeEvent(QCloseEvent *event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

// Falls back to 96 ppi when there is no screen or the rounded density is not positive; a logical
// density of 144.4 rounds to 144.
int TMainForm::Scaled(int designPixels) const {
  const QScreen *where = screen();
  const int ppi = where ? int(std::lround(where->logicalDotsPerInch())) : 96;
  return ScaledSize(designPixels, ppi > 0 ? ppi : 96);
}
