#pragma once
// The main window: composes the game tabs, the chat tabs, the console pane and
// the engine panes around the core (the same session, engine player and idle
// model as the headless runner), keeps the menus and the layout of its
// regions, and drives the core's tick from the event loop.

#include "app/recordedgames.h"
#include "program/appcore.h"
#include "program/gamepgn.h"
#include "services/sound.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class TAnalysisControl;
class TBoardModel;
class TBoardView;
class TChatTabs;
class TConsolePane;
class TCursorBlink;
class TDesktopNotifier;
class TEnginePanes;
class TGameTabs;
class THoldingsView;
class TPlayerBar;
class TOfferBar;
class TLobbyTab;
class TSelfTest;
class TSideView;
class TSplitter;
class TSplitterBar;
class TStatisticsDialog;
class TStatusView;
class TTickDriver;
class TTypedHistory;

// The project's version as CMake gives it, e.g. "2.0.19".
std::string VersionText();
// The caption for a session status: "Ostrel ICS 2.0.19 - offline".
std::string MainCaption(const std::string &sessionStatus);

class TMainForm : public QMainWindow {
public:
  // iniPath: the settings file; programFile: the program, beside which logs
  // and relative paths lie.
  TMainForm(const std::string &iniPath, const std::string &programFile, bool selfTestMode = false);
  ~TMainForm() override;

  // Status messages at the left of the status line; alert shows a warning.
  void SetStatusMessage(const std::string &text, bool alert);
  void UpdateMenus();
  // Colours, fonts, the FEN line and the sound switch from the board settings.
  void ApplyAppearance();
  // The main tick: the self-test step, the core, and the 50 ms refresh.
  void Tick();
  // Server > Connect.
  void Connect();
  bool InSelfTest() const { return SelfTestMode; }
  // The exit code for a self-test run.
  int SelfTestExitCode() const;
  // Scaled design size at this window's screen.
  int Scaled(int designPixels) const;

  // The window's parts.
  TGameTabs &GameTabs() const { return *Games; }
  TChatTabs &ChatTabs() const { return *Chats; }
  TLobbyTab &Lobby() const { return *LobbyTab; }
  TConsolePane &Console() const { return *ConsolePane; }
  TEnginePanes &EnginePanes() const { return *Engines; }
  TOfferBar &OfferBar() const { return *OfferBarView; }
  TDesktopNotifier &Notifier() const { return *Notices; }
  const TTypedHistory &TypedHistory() const { return *Typed; }
  TStatusView &StatusLine() const { return *StatusView; }
  TBoardView &Board() const { return *BoardView; }
  TSideView &Side() const { return *SideView; }
  TTickDriver &TickDriver() const { return *Timer; }
  TAnalysisControl &AnalysisControl() const { return *Analysis; }
  // The model the board and the moves show.
  const TBoardModel *ShownModel() const;
  // The board's share of the room beside the moves (0: automatic) and the
  // console's share of the bottom.
  double BoardShare() const { return BoardRatio; }
  double ConsoleShare() const { return ConsoleRatio; }

  TAppCore Core;
  // The stored games shown in tabs.
  TRecordedGames Recorded;
  // The sound output; the service is the program's installed one while the
  // window lives.
  std::unique_ptr<TSoundDevice> SoundDevice;
  std::unique_ptr<TSoundService> Sound;
  // The yes/no question of ConfirmLeavingGames; tests replace it.
  std::function<bool(const QString &caption, const QString &text)> AskQuestion;
  // Closing while the engine plays a game: 0 no, 1 yes, 2 after the game;
  // tests replace it.
  std::function<int(const QString &caption, const QString &text)> AskCloseDuringGame;
  // Shows an error to the user (a message box); tests replace it.
  std::function<void(const QString &text)> ReportError;
  // The save-file dialog for a game (empty: cancelled) and the question what
  // to do with a file that exists (none: stop); tests replace them.
  std::function<QString(const QString &suggested)> AskPgnFile;
  std::function<std::optional<TSaveMode>(const QString &fileName)> AskPgnSaveMode;
  // A command typed into the console, before it goes to the server; the
  // end-to-end tests hook it.
  std::function<void(const std::string &command)> OnConsoleCommand;
  // The match dialog's command for a handle, asked for when empty (empty:
  // cancelled); tests replace it.
  std::function<std::string(const std::string &handle)> AskMatchCommand;
  // Game > Statistics, filled from the game store, not shown yet.
  std::unique_ptr<TStatisticsDialog> BuildStatistics();
  // The seek dialog's command (empty: cancelled); tests replace it.
  std::function<std::string()> AskSeekCommand;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void CreateControls();
  void CreateParts();
  void CreateMenus();
  void BuildViews();
  void WireCore();
  TWakeSet WakeSet() const;

  // Session and engine player notifications.
  void OnSessionState();
  void OnGameUpdate(TIcsGame &game);
  void OnGameEnded(TIcsGame &game);
  void OnGameTabClosed(TIcsGame &game);
  void OnChatLine(TIcsChat &chat, const std::string &text);
  void OnEngineReport(TIcsGame &game, TSide side, const std::string &text,
                      const std::string &score);
  void OnTyped(QLineEdit *edit, const std::string &text);
  bool OnPasswordPrompt(const std::string &prompt, std::string &password);
  // True when the user agrees to leave running games of theirs (or there are none).
  bool ConfirmLeavingGames(const std::string &action);

  void ShowCurrentTab();
  // The board was stepped to another position of the shown game.
  void OnStepped();
  // The move list and the players' bars after a change of the shown game.
  void RepaintGameViews();
  void UpdateFenLabel();
  // The FEN cut in the middle to the label's width.
  void ElideFenLabel();
  void FenClick();
  // The shown game's clock runs: it is repainted on the 50 ms refresh.
  bool ShowsRunningClock() const;

  // Layout rules (the regions and their shares).
  void PlaceViews();
  void FitRegions();
  void FitSide();
  void GiveLobbyRoom();
  void ShowEnginePanes();
  void ApplyConsoleShare();
  void ConsoleMoved();
  void ArrangeBoard();
  void ScaleGameFonts();
  // Places the board's rows again when the room the pieces in hand take changes.
  void FitHoldings();
  int BarHeight() const;
  int FenRoom() const;
  void ApplyBoardShare();
  void ApplySavedSizes();
  void RailMoved();
  void RailPaint(QPainter &painter);
  void LinePaint(TSplitterBar *splitter, QPainter &painter);
  void LoadWindowSettings();
  bool SaveWindowSettings(std::string *error);
  void RepaintStatus();
  void OnBoardResized();
  bool FormCloseQuery();

  void DoConnect(bool guest);
  void DoDisconnect();
  void DoServer();
  void DoLog();
  void DoDraw();
  void DoAbort();
  void DoResign();
  void DoSavePGN();
  void DoFlip();
  void DoEngineSettings();
  void DoPlaySettings();
  void DoAppearance();
  void DoKeys();
  void DoAbout();
  void DoStatistics();
  // A stored game in a read-only tab of its own.
  void OpenStoredGame(const TStoredGame &stored);
  void SaveOrReport();
  // A command from a menu dialog, unless the dialog was cancelled.
  void SendAsked(const std::string &command);

  bool SelfTestMode = false;
  std::unique_ptr<TSelfTest> SelfTest;
  // Serials of the user's games the window has brought to the front.
  std::vector<int32_t> ActivatedSerials;
  double BoardRatio = 0;
  double ConsoleRatio = 0.503;
  bool RailHover = false;
  bool ShownOnce = false;
  bool CloseAfterGame = false; // the window closes once the engine's game is over
  // The console's and the chats' heights the user left (pixels), for the
  // settings file and a layout without a saved state.
  int ConsoleHeight = 145;
  int ChatHeight = 152;
  // The splitters' states read from the settings file.
  QByteArray SavedLayout;

  TTickDriver *Timer = nullptr;
  TCursorBlink *CursorBlink = nullptr;
  TAnalysisControl *Analysis = nullptr;
  TGameTabs *Games = nullptr;
  TChatTabs *Chats = nullptr;
  TLobbyTab *LobbyTab = nullptr;
  TConsolePane *ConsolePane = nullptr;
  std::unique_ptr<TEnginePanes> Engines; // not a QObject: the window owns it
  TOfferBar *OfferBarView = nullptr;
  std::unique_ptr<TDesktopNotifier> Notices;
  TTypedHistory *Typed = nullptr;
  TSplitter *Outer = nullptr;
  TSplitter *pnlMain = nullptr;
  QWidget *pnlBoard = nullptr;
  QLabel *lblFen = nullptr;
  QString ShownFen; // whole, as a click copies it
  TSplitterBar *Rail = nullptr;
  QWidget *pnlSide = nullptr;
  TSplitter *SideSplit = nullptr;
  QWidget *pnlMoves = nullptr;
  TSplitterBar *ChatSplit = nullptr;
  TSplitterBar *ConsoleSplit = nullptr;
  TSplitter *pnlConsole = nullptr;
  TSplitterBar *AnalysisSplit = nullptr;
  QWidget *pnlStatus = nullptr;
  TBoardView *BoardView = nullptr;
  TSideView *SideView = nullptr;
  TPlayerBar *TopBar = nullptr;
  TPlayerBar *BottomBar = nullptr;
  THoldingsView *TopHand = nullptr;
  THoldingsView *BottomHand = nullptr;
  TStatusView *StatusView = nullptr;

  QMenu *miServer = nullptr, *miGame = nullptr, *miEngine = nullptr, *miOptions = nullptr,
        *miHelp = nullptr;
  QAction *miConnect = nullptr, *miConnectGuest = nullptr, *miDisconnect = nullptr,
          *miServerSettings = nullptr, *miLog = nullptr, *miExit = nullptr, *miDraw = nullptr,
          *miAbort = nullptr, *miSeek = nullptr, *miMatch = nullptr, *miUnseek = nullptr,
          *miResign = nullptr, *miSavePGN = nullptr, *miClose = nullptr, *miStatistics = nullptr,
          *miAnalyse = nullptr, *miEngineSettings = nullptr, *miPlaySettings = nullptr,
          *miFlip = nullptr, *miAppearance = nullptr, *miKeys = nullptr, *miAbout = nullptr;
};
