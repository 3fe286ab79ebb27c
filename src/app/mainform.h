#pragma once
// The main window: assembles the views, the tabs, the console and the menus
// around the core (the same session, engine player and idle model as the
// headless runner), drives the core's tick from the event loop and keeps the
// layout of its regions.

#include "app/appcore.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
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
class TBoardView;
class TSideView;
class TStatusView;

// "2.0 build #19".
std::string VersionText();
// The caption for a session status: "Ostrel ICS 2.0 build #19 - offline".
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
  // The yes/no question of ConfirmLeavingGames; tests replace it.
  std::function<bool(const QString &caption, const QString &text)> AskQuestion;
  // Shows an error to the user (a message box); tests replace it.
  std::function<void(const QString &text)> ReportError;

  bool SelfTestMode = false;
  std::vector<TIcsGame *> GameTabList;
  std::vector<TIcsChat *> ChatTabList;
  std::vector<std::string> TypedHistory;
  int32_t HistoryPos = 0;
  double BoardShare = 0;
  double ConsoleShare = 0.503;
  bool RailHover = false;
  bool LayoutGuard = false;
  bool ShownOnce = false;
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
  QWidget *ChatView = nullptr;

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
  void BuildViews();
  void WireCore();
  TWakeSet WakeSet() const;
  void Arrange();
  void RailPaint(QPainter &painter);
  void LinePaint(TSplitterBar *splitter, QPainter &painter);
  void DragSplitter(TSplitterBar *splitter, int delta);
  void LoadWindowSettings();
  bool SaveWindowSettings(std::string *error);
  void RefreshChatTabs();
  void ShowCurrentTab();
  void RepaintStatus();
  void OnBoardResized();
  bool FormCloseQuery();
  void NotYetAvailable(const QString &what);

  void DoConnect(bool guest);
  void DoDisconnect();
  void DoServer();
  void DoLog();
  void DoQuit();
  void DoDraw();
  void DoAbort();
  void DoResign();
  void DoSavePGN();
  void DoCloseTab();
  void DoEngineSettings();
  void DoPlaySettings();
  void DoFlip();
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
