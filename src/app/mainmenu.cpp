/*
 * Builds the main window's menu bar and ties each item to a command of the form, with the connect,
 * disconnect and log commands beside it. AddItem makes every action from a UTF-8 caption, an
 * optional shortcut and a hint for the status line. Most actions are kept in the form's mi fields;
 * the lobby and stop-after-game items live only in their lambdas. Connect goes through the
 * miConnect action, so CreateMenus must run before it.
 */
#include "app/analysiscontrol.h"
#include "app/chattabs.h"
#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/tickdriver.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// An empty key sequence leaves the item with no shortcut; the ampersand in a caption marks its
// menu mnemonic.
QAction *AddItem(QMenu *menu, const char *caption, const QKeySequence &shortcut, const char *hint) {
  QAction *item = menu->addAction(QString::fromUtf8(caption));
  if (!shortcut.isEmpty())
    item->setShortcut(shortcut);
  item->setStatusTip(QString::fromUtf8(hint));
  return item;
}

} // namespace

void TMainForm::CreateMenus() {
  QMenuBar *bar = menuBar();
  miServer = bar->addMenu("&Server");
  miConnect = AddItem(miServer, "&Connect", Qt::Key_F2, "Connect and log in to the server");
  miConnectGuest = AddItem(miServer, "Connect as &guest", {},
                           "Log in to the server as a guest (to observe), whatever the login says");
  miDisconnect =
      AddItem(miServer, "&Disconnect", Qt::CTRL | Qt::Key_F2, "Log out and close the connection");
  miServer->addSeparator();
  miServerSettings = AddItem(miServer, "&Server settings...", {}, "Host, port, timeseal, login");
  miLog = AddItem(miServer, "&Log the connection", {},
                  "Write all that is sent and received to ostrel_ics.log");
  miLog->setCheckable(true);
  miServer->addSeparator();
  miExit = AddItem(miServer, "E&xit", Qt::ALT | Qt::Key_X, "Close the program");

  miGame = bar->addMenu("&Game");
  miSeek = AddItem(miGame, "S&eek...", {}, "Offer a game to everyone on the server");
  miMatch = AddItem(miGame, "&Match...", {}, "Challenge a player to a game");
  miUnseek = AddItem(miGame, "Remove my see&ks", {}, "Take back your seeks (\"unseek\")");
  QAction *showLobby = AddItem(miGame, "&Lobby", Qt::CTRL | Qt::Key_L,
                               "Show the seeks, the games to observe and the players");
  // The lobby opens as a page of the chat tabs.
  connect(showLobby, &QAction::triggered, this, [this] { Chats->ShowPage(); });
  miGame->addSeparator();
  miDraw = AddItem(miGame, "Offer or accept a &draw", {}, "Send \"draw\" in your game");
  miAbort = AddItem(miGame, "&Abort", {}, "Ask to abort your game");
  miResign = AddItem(miGame, "&Resign", Qt::Key_F9, "Resign your game");
  miGame->addSeparator();
  miSavePGN = AddItem(miGame, "&Save PGN...", Qt::Key_F5, "Save the game of the tab");
  miClose = AddItem(miGame, "&Close tab", Qt::CTRL | Qt::Key_W,
                    "Stop observing, or forget an ended game");
  miGame->addSeparator();
  miStatistics = AddItem(miGame, "S&tatistics...", {},
                         "Your results per pool and your last games, from the game store");
  miAnalyse = AddItem(miGame, "A&nalyse", Qt::CTRL | Qt::Key_A,
                      "Your engine analyses the position shown of an observed or examined game");

  miEngine = bar->addMenu("&Engine");
  miEngineSettings = AddItem(miEngine, "Engine &settings...", {},
                             "Program, hash, threads, and the engine's own options");
  miPlaySettings =
      AddItem(miEngine, "&Play settings...", {},
              "Challenges, pondering, whisper or kibitz, command after each game, PGN file");
  QAction *stopAfterGame =
      AddItem(miEngine, "S&top after this game", {},
              "The engine finishes the game it plays, accepts no new one, then stops playing");
  // The enabled state is worked out each time the menu opens. The item is grey while no engine
  // plays, or once it already stops after its game, so nothing else has to follow the engine's
  // state for it.
  connect(miEngine, &QMenu::aboutToShow, this, [this, stopAfterGame] {
    stopAfterGame->setEnabled(Core.Bot.Active() && !Core.Bot.StoppingAfterGame());
  });
  connect(stopAfterGame, &QAction::triggered, this, [this] {
    Core.Bot.StopAfterThisGame();
    SetStatusMessage("The engine stops after this game", false);
  });

  miOptions = bar->addMenu("&Options");
  miFlip = AddItem(miOptions, "&Flip board", Qt::Key_F3, "Turn the board around");
  miOptions->addSeparator();
  miAppearance = AddItem(miOptions, "&Appearance...", {},
                         "What the board shows, figurines, font, colors, sounds");

  miHelp = bar->addMenu("&Help");
  miKeys = AddItem(miHelp, "&Keys", Qt::Key_F1, "Keys and commands");
  miAbout = AddItem(miHelp, "&About Ostrel ICS...", {}, "Version and credits");

  connect(miConnect, &QAction::triggered, this, [this] { DoConnect(false); });
  connect(miConnectGuest, &QAction::triggered, this, [this] { DoConnect(true); });
  connect(miDisconnect, &QAction::triggered, this, &TMainForm::DoDisconnect);
  connect(miServerSettings, &QAction::triggered, this, &TMainForm::DoServer);
  connect(miLog, &QAction::triggered, this, &TMainForm::DoLog);
  // Exit goes through QWidget::close, so the window's close handling runs as it does for the title
  // bar.
  connect(miExit, &QAction::triggered, this, &QWidget::close);
  connect(miSeek, &QAction::triggered, this, [this] { SendAsked(AskSeekCommand()); });
  connect(miMatch, &QAction::triggered, this, [this] { SendAsked(AskMatchCommand({})); });
  connect(miUnseek, &QAction::triggered, this, [this] { SendAsked("unseek"); });
  connect(miDraw, &QAction::triggered, this, &TMainForm::DoDraw);
  connect(miAbort, &QAction::triggered, this, &TMainForm::DoAbort);
  connect(miResign, &QAction::triggered, this, &TMainForm::DoResign);
  connect(miSavePGN, &QAction::triggered, this, &TMainForm::DoSavePGN);
  connect(miClose, &QAction::triggered, this, [this] { Games->CloseCurrent(); });
  connect(miStatistics, &QAction::triggered, this, &TMainForm::DoStatistics);
  connect(miAnalyse, &QAction::triggered, this, [this] { Analysis->Toggle(); });
  connect(miEngineSettings, &QAction::triggered, this, &TMainForm::DoEngineSettings);
  connect(miPlaySettings, &QAction::triggered, this, &TMainForm::DoPlaySettings);
  connect(miFlip, &QAction::triggered, this, &TMainForm::DoFlip);
  connect(miAppearance, &QAction::triggered, this, &TMainForm::DoAppearance);
  connect(miKeys, &QAction::triggered, this, &TMainForm::DoKeys);
  connect(miAbout, &QAction::triggered, this, &TMainForm::DoAbout);
}

// Triggering the action takes the same slot as the menu item, and QAction does nothing while the
// action is disabled.
void TMainForm::Connect() {
  miConnect->trigger();
}

void TMainForm::DoConnect(bool guest) {
  // The host is read again on each call, because DoServer in between may change it.
  auto trimmed = [this] { return QString::fromStdString(Core.Session.Address.Host).trimmed(); };
  // With a blank host the server dialog opens first. If the host is still blank afterwards,
  // because the dialog was cancelled or left empty, nothing connects.
  if (trimmed().isEmpty())
    DoServer();
  if (trimmed().isEmpty())
    return;
  Core.Session.Guest = guest;
  Core.Session.ConnectNow();
  // The timer is switched on and started afresh with each new connection.
  Timer->SetEnabled(true);
  Timer->Rearm();
  UpdateMenus();
}

void TMainForm::DoDisconnect() {
  // The user may decline to leave running games, and then the connection stays open.
  if (!ConfirmLeavingGames("Disconnect"))
    return;
  Core.Session.Disconnect();
  UpdateMenus();
}

// Toggles logging: an empty path means off. From off, the path becomes the program file's sibling
// ending in .log; from on, it is cleared.
void TMainForm::DoLog() {
  std::string &logPath = Core.Settings.Server.LogPath;
  logPath = logPath.empty() ? SiblingFile(Core.ProgramFile, ".log") : std::string();
  miLog->setChecked(!logPath.empty());
  std::string error;
  // A failure is shown only when it comes with a message.
  if (!Core.Session.SetLogFile(logPath, &error) && !error.empty())
    SetStatusMessage(error, true);
  // The settings are saved whether or not the log file opened, so the choice outlasts the session.
  if (!Core.SaveSettings(&error))
    ReportError(QString::fromStdString(error));
}
