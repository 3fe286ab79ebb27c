#pragma once
// The main window: assembles the views, the tabs, the console and the menus
// around the core (the same session, engine player and idle model as the
// headless runner), drives the core's tick from the event loop and keeps the
// layout of its regions.

#include "program/appcore.h"
#include "program/gamepgn.h"
#include "services/sound.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/sideview.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPainter;
class QPlainTextEdit;
class TSelfTest;
class TSplitterBar;
class TTabControl;
class TTickDriver;
class TStatusView;

// The project's version as CMake gives it, e.g. "2.0.19".
std::string VersionText();
// The caption for a session status: "Ostrel ICS 2.0.19 - offline".
std::string MainCaption(const std::string &sessionStatus);

// The close mark at the end of a tab's text.
inline const char *const CloseMark = "   \u00D7";
// The handle in a console word: the run of ASCII letters and digits around
// position pos of text, without leading digits; empty when under 3 characters.
QString HandleAt(const QString &text, qsizetype pos);
// "match <handle> <minutes> <increment> r|u"; a number that is not one gets
// its default (2 minutes, 1 second).
std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated);

class TMainForm : public QMainWindow {
public:
  // iniPath: the settings file; programFile: the program, beside which logs
  // and relative paths lie.
  TMainForm(const std::string &iniPath, const std::string &programFile, bool selfTestMode = false);
  ~TMainForm() override;

  // Status messages at the left of the status line; alert shows a warning.
  void SetStatusMessage(const std::string &text, bool alert);
  void UpdateMenus();
  // True when the user agrees to leave running games of theirs (or there are none).
  bool ConfirmLeavingGames(const std::string &action);
  void ApplyEngineAccount();
  void OnSessionState();
  // The main tick: the self-test step, the core, and the 50 ms refresh.
  void Tick();
  // Colours, fonts, the FEN line and the sound switch from the board settings.
  void ApplyAppearance();
  // The session's password question; false when none was entered.
  bool OnPasswordPrompt(const std::string &prompt, std::string &password);
  // The game of the selected game tab, or none.
  TIcsGame *CurrentGame() const;
  TIcsChat *CurrentChat() const;
  int GameTabIndex(const TIcsGame *game) const;
  int ChatTabIndex(const TIcsChat *chat) const;
  std::string GameTabText(TIcsGame &game) const;
  bool PlayingNow() const;
  void ShowCurrentTab();
  void UpdateFenLabel();
  void AlignFenLabel();
  void RefreshChatTab(int index);
  void RefreshChatTabs();
  void CloseGameTab(int index);
  void CloseChatTab(int index);
  bool OnCloseMark(TTabControl *tabs, int index, int x) const;
  void ResetEngineOutputs();

  // Session and engine player notifications.
  void OnGameUpdate(TIcsGame &game);
  void OnGameEnded(TIcsGame &game);
  void SessionGameGone(TIcsGame &game);
  void OnChatAdded(TIcsChat &chat);
  void OnChatLine(TIcsChat &chat, const std::string &text);
  void OnEngineLine(const std::string &text, const std::string &score);
  void OnEngineReport(TIcsGame &game, int side, const std::string &text, const std::string &score);

  // Tab, label and input handlers.
  void GameTabChange();
  void GameTabMouseUp(Qt::MouseButton button, QPoint point);
  void ChatTabChange();
  void ChatTabMouseUp(Qt::MouseButton button, QPoint point);
  void FenClick();
  // True when the key was taken.
  bool CmdKeyDown(QLineEdit *sender, int key);
  void AddRecent(const std::string &command);
  void ConsolePopup(QPoint point);
  QString WordAtMouse(QPlainTextEdit *box, QPoint point) const;
  void PlayerAction(QAction *sender);
  void AskMatch(const std::string &handle);
  // Adds a line to a read-only text box: more than MaxMemoLines lose their
  // first MemoLinesDropped; a reader scrolled back stays where they are.
  void AppendMemoLine(QPlainTextEdit *box, const std::string &text);
  // Writes the console lines that arrived since the last batch.
  void FlushConsole();
  static constexpr int MaxMemoLines = 5500;
  static constexpr int MemoLinesDropped = 500;

  void DoDraw();
  void DoAbort();
  void DoResign();
  void DoSavePGN();
  void DoCloseTab();
  void DoFlip();
  // The shown game's clock runs: it is repainted on the 50 ms refresh.
  bool ShowsRunningClock() const;

  // Layout rules (the regions and their shares).
  void FormResize();
  void MainResize();
  void BottomResize();
  void FitSide();
  void ApplyBoardShare();
  void ApplySavedSizes();
  void RailMoved(TSplitterBar *sender);

  // The exit code for a self-test run.
  int SelfTestExitCode() const;
  // Scaled design size at this window's screen.
  int Scaled(int designPixels) const;

  TAppCore Core;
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
  // to do with a file that exists (0 stop, 1 replace, 2 append); tests
  // replace them.
  std::function<QString(const QString &suggested)> AskPgnFile;
  std::function<std::optional<TSaveMode>(const QString &fileName)> AskPgnSaveMode;
  // The match dialog's command for a handle (empty: cancelled); tests replace it.
  std::function<std::string(const std::string &handle)> AskMatchCommand;

  bool SelfTestMode = false;
  std::vector<TIcsGame *> GameTabList;
  std::vector<TIcsChat *> ChatTabList;
  std::vector<std::string> TypedHistory;
  int32_t HistoryPos = 0;
  // The handle under the mouse when pmPlayer opened.
  std::string PopupPlayer;
  // The observed game whose players' analysis the engine panes show.
  TIcsGame *EngineOutputGame = nullptr;
  // Serials of the user's games the window has brought to the front.
  std::vector<int32_t> ActivatedSerials;
  // Console lines waiting for the next batch.
  QStringList PendingConsole;
  bool ConsoleFlushQueued = false;
  double BoardShare = 0;
  double ConsoleShare = 0.503;
  bool RailHover = false;
  bool LayoutGuard = false;
  bool ShownOnce = false;
  bool CloseAfterGame = false; // the window closes once the engine's game is over
  std::string LastStatusLine;

  TTickDriver *Timer = nullptr;
  TTabControl *tabGames = nullptr;
  QWidget *pnlMain = nullptr;
  QWidget *pnlBoard = nullptr;
  QLabel *lblFen = nullptr;
  TSplitterBar *Rail = nullptr;
  QWidget *pnlSide = nullptr;
  QWidget *pnlMoves = nullptr;
  TSplitterBar *ChatSplit = nullptr;
  TTabControl *tabChats = nullptr;
  QLineEdit *edtChat = nullptr;
  QWidget *pnlChatText = nullptr;
  TSplitterBar *ConsoleSplit = nullptr;
  QWidget *pnlConsole = nullptr;
  TSplitterBar *AnalysisSplit = nullptr;
  QWidget *pnlAnalysis = nullptr;
  QWidget *pnlMine = nullptr;
  QLabel *lblMine = nullptr;
  QPlainTextEdit *memMine = nullptr;
  QWidget *pnlTheirs = nullptr;
  QLabel *lblTheirs = nullptr;
  QPlainTextEdit *memTheirs = nullptr;
  QWidget *pnlConsoleText = nullptr;
  QLabel *lblConsole = nullptr;
  QLineEdit *edtConsole = nullptr;
  QPlainTextEdit *memConsole = nullptr;
  QWidget *pnlStatus = nullptr;

  TBoardView *BoardView = nullptr;
  TSideView *SideView = nullptr;
  TStatusView *StatusView = nullptr;
  TChatView *ChatView = nullptr;

  QMenu *pmPlayer = nullptr;
  QAction *miWho = nullptr, *miWhoC = nullptr, *miMyHistory = nullptr, *miRecentSep = nullptr,
          *miRecent1 = nullptr, *miRecent2 = nullptr, *miRecent3 = nullptr, *miCopySep = nullptr,
          *miCopy = nullptr, *miPlayerName = nullptr, *miFinger = nullptr, *miObserve = nullptr,
          *miMatch = nullptr, *miResume = nullptr, *miTell = nullptr, *miHistory = nullptr;

  QMenu *miServer = nullptr, *miGame = nullptr, *miEngine = nullptr, *miOptions = nullptr,
        *miHelp = nullptr;
  QAction *miConnect = nullptr, *miConnectGuest = nullptr, *miDisconnect = nullptr,
          *miSep1 = nullptr, *miServerSettings = nullptr, *miLog = nullptr, *miSep2 = nullptr,
          *miExit = nullptr, *miDraw = nullptr, *miAbort = nullptr, *miResign = nullptr,
          *miSep3 = nullptr, *miSavePGN = nullptr, *miClose = nullptr, *miEngineSettings = nullptr,
          *miPlaySettings = nullptr, *miFlip = nullptr, *miSep4 = nullptr, *miAppearance = nullptr,
          *miKeys = nullptr, *miAbout = nullptr;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  void CreateControls();
  void CreateMenus();
  void CreatePlayerMenu();
  void WireTabs();
  void BuildViews();
  void WireCore();
  TWakeSet WakeSet() const;
  void Arrange();
  void RailPaint(QPainter &painter);
  void LinePaint(TSplitterBar *splitter, QPainter &painter);
  void DragSplitter(TSplitterBar *splitter, int delta);
  void LoadWindowSettings();
  bool SaveWindowSettings(std::string *error);
  void RepaintStatus();
  void OnBoardResized();
  bool FormCloseQuery();
  void NotYetAvailable(const QString &what);

  void DoConnect(bool guest);
  void DoDisconnect();
  void DoServer();
  void DoLog();
  void DoQuit();
  void DoEngineSettings();
  void DoPlaySettings();
  void DoAppearance();
  void DoKeys();
  void DoAbout();
  void SaveOrReport();

  std::unique_ptr<TSelfTest> SelfTest;
  // Sizes of the regions that the rules keep (pixels).
  int BoardWidth = 0;
  int ConsoleHeight = 145;
  int ChatHeight = 152;
  int AnalysisWidth = 0;
  int MineHeight = 0;
  QSize LastMainSize;
  QSize LastConsoleSize;
};
