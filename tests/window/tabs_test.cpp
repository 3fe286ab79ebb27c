// The game and chat tabs, the console, the input lines, the player menu and
// saving games, driven by the real session against the fake server.

#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "chess/fen.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "views/assets.h"
#include "views/statusview.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace fakefics;

namespace {

const char *const Prompt = "fics% ";

QString ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first game of a PGN file through chess.js, as the other PGN tests read it;
// empty when node or chess.js is missing.
QString ReadPgnIndependently(const QString &path) {
  const QString node = QStandardPaths::findExecutable("node");
  const QString modules = QString(OSTREL_SOURCE_DIR) + "/tests/chess/pgncheck";
  if (node.isEmpty() || !QDir(modules + "/node_modules/chess.js").exists())
    return {};
  QProcess process;
  process.start(node, {QString(OSTREL_SOURCE_DIR) + "/tests/program/pgnread.mjs", path, modules});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TTabsTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  std::unique_ptr<TFakeFicsServer> Server;
  std::unique_ptr<TMainForm> Form;
  QStringList Errors;

  TMainForm &Make() {
    QFile::remove(Folder.filePath("ostrel_ics.ini"));
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->AskQuestion = [](const QString &, const QString &) { return true; };
    Form->ReportError = [this](const QString &text) { Errors << text; };
    Form->Core.Session.Address.Host = "127.0.0.1";
    Form->Core.Session.Address.Port = Server->Port();
    Form->Core.Session.Address.Login.clear();
    Form->Core.Settings.PgnPath = Folder.filePath("games.pgn").toStdString();
    Form->resize(1000, 700);
    Form->show();
    return *Form;
  }

  // Runs the window's loop until done() holds; bounded by real time since
  // the server is another thread.
  bool RunUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    return true;
  }

  // A few rounds of the loop for whatever might still follow.
  void Settle() {
    for (int i = 0; i < 100; ++i) {
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  bool Received(const std::string &text) {
    return RunUntil([&] {
      for (const auto &line : Server->Received())
        if (line.Text == text)
          return true;
      return false;
    });
  }
  bool NeverReceived(const std::string &prefix) {
    for (const auto &line : Server->Received())
      if (line.Text.compare(0, prefix.size(), prefix) == 0)
        return false;
    return true;
  }

  void LogIn() {
    Server->ScriptLogin("GuestQBCD", "");
    Form->Core.Session.Guest = true;
    Form->Core.Session.ConnectNow();
    QVERIFY(RunUntil([&] { return Form->Core.Session.State == ssOnline; }));
    QVERIFY(Received("set interface Ostrel ICS"));
  }

  void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  void Send(const std::vector<std::string> &lines) { QVERIFY(SendBlock(*Server, lines)); }

  // The text position of the first occurrence of word in the console.
  QPoint ConsolePoint(const QString &word) {
    QPlainTextEdit *console = Form->memConsole;
    QTextCursor cursor = console->document()->find(word);
    cursor.setPosition(cursor.selectionStart() + 1);
    return console->cursorRect(cursor).center();
  }

private slots:
  void initTestCase() {
    std::string error;
    QVERIFY2(LoadAssets(error), error.c_str());
  }
  void init() {
    Server = std::make_unique<TFakeFicsServer>();
    Errors.clear();
  }
  void cleanup() {
    Form.reset();
    Server.reset();
  }

  void ObservedGamesGetTabsInOrderAndClosingStopsObserving() {
    TMainForm &form = Make();
    LogIn();
    ScriptObserve(*Server, OpeningBoards(5, vwObserver, "Anna", "Bob")[2]);
    ScriptObserve(*Server, OpeningBoards(9, vwObserver, "Carl", "Dora")[1]);
    QCOMPARE(form.pnlMain->y(), form.Scaled(20));
    Type(form.edtConsole, "observe 5");
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));
    // The page, board included, moves down under the strip that came with
    // the first tab, and back up when the last tab goes.
    QVERIFY(form.tabGames->StripHeight() > 0);
    QCOMPARE(form.pnlMain->y(), form.tabGames->StripHeight() + form.Scaled(20));
    Type(form.edtConsole, "observe 9");
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 2; }));
    QCOMPARE(form.GameTabList[0]->GameNo, 5);
    QCOMPARE(form.GameTabList[1]->GameNo, 9);
    for (int i = 0; i < 2; ++i)
      QCOMPARE(form.tabGames->Tabs->tabText(i),
               QString::fromStdString(form.GameTabList[size_t(i)]->TabCaption()) +
                   QString::fromUtf8(CloseMark));
    // A new observed game takes the focus; board, moves and FEN follow it.
    QCOMPARE(form.CurrentGame(), form.GameTabList[1]);
    QCOMPARE(form.BoardView->Model, static_cast<TBoardModel *>(form.GameTabList[1]));
    QCOMPARE(form.lblFen->text(),
             QString::fromStdString(PositionToFen(form.GameTabList[1]->Game.Pos)));
    QVERIFY(form.lblFen->text().startsWith("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"));

    form.tabGames->Tabs->setCurrentIndex(0);
    QCOMPARE(form.SideView->Model, static_cast<TBoardModel *>(form.GameTabList[0]));

    // A left click inside a tab only selects; on its close mark it closes.
    const QRect tab1 = form.tabGames->Tabs->tabRect(1);
    QTest::mouseClick(form.tabGames->Tabs, Qt::LeftButton, {},
                      QPoint(tab1.right() + 1 - form.Scaled(30), tab1.center().y()));
    QCOMPARE(form.GameTabList.size(), size_t(2));
    QTest::mouseClick(form.tabGames->Tabs, Qt::LeftButton, {},
                      QPoint(tab1.right() + 1 - form.Scaled(10), tab1.center().y()));
    QCOMPARE(form.GameTabList.size(), size_t(1));
    QVERIFY(Received("unobserve 9"));
    // A middle click on the other.
    QTest::mouseClick(form.tabGames->Tabs, Qt::MiddleButton, {},
                      form.tabGames->Tabs->tabRect(0).center());
    QVERIFY(Received("unobserve 5"));
    QVERIFY(form.GameTabList.empty());
    QCOMPARE(form.pnlMain->y(), form.Scaled(20));
    QCOMPARE(form.BoardView->Model, &form.Core.IdleModel);
    QCOMPARE(form.Core.IdleModel.Headline, std::string("GuestQBCD"));
  }

  void TheServerRemovingAnObservedGameClosesItsTab() {
    TMainForm &form = Make();
    LogIn();
    Send({OpeningBoards(14, vwObserver)[0].ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));
    Send({"Removing game 14 from observation list."});
    QVERIFY(RunUntil([&] { return form.GameTabList.empty(); }));
    QCOMPARE(form.tabGames->Tabs->count(), 0);
  }

  void AnIsolatedPositionClosesWithoutACommand() {
    TMainForm &form = Make();
    LogIn();
    TBoardLine board = OpeningBoards(21, vwObserver)[3];
    board.Relation = -3;
    Send({board.ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));
    const size_t sent = Server->Received().size();
    form.DoCloseTab();
    QVERIFY(form.GameTabList.empty());
    QVERIFY(form.Core.Session.Games.empty());
    Type(form.edtConsole, "date");
    QVERIFY(Received("date"));
    QCOMPARE(Server->Received().size(), sent + 1);
  }

  void TheUsersFinishedGameIsMarkedAndAppendedOnce() {
    TMainForm &form = Make();
    LogIn();
    ScriptObserve(*Server, OpeningBoards(3, vwObserver, "Carl", "Dora")[0]);
    Type(form.edtConsole, "observe 3");
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));

    const auto boards = OpeningBoards(40, vwWhitePlayer, "GuestQBCD", "Bob");
    Send(MatchStart(boards[0], "1500", "1612"));
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 2; }));
    TIcsGame *mine = form.GameTabList[1];
    QCOMPARE(form.CurrentGame(), mine);
    QVERIFY(!form.tabGames->Tabs->tabText(1).endsWith(QString::fromUtf8(CloseMark)));
    // The user's running game cannot be closed from its tab.
    QTest::mouseClick(form.tabGames->Tabs, Qt::MiddleButton, {},
                      form.tabGames->Tabs->tabRect(1).center());
    QCOMPARE(form.GameTabList.size(), size_t(2));
    QCOMPARE(form.Core.MyRating, std::string("1500"));

    // An observed game updating meanwhile keeps the user's game in front.
    Send({OpeningBoards(3, vwObserver, "Carl", "Dora")[1].ToLine()});
    for (size_t ply = 1; ply < boards.size(); ++ply)
      Send({boards[ply].ToLine()});
    QVERIFY(RunUntil([&] { return mine->Game.PlyCount == int(boards.size()) - 1; }));
    QCOMPARE(form.CurrentGame(), mine);

    Send({"Bob[40] says: good luck"});
    QVERIFY(RunUntil([&] { return form.ChatTabList.size() == 2; }));
    QCOMPARE(form.ChatTabList[1]->Key, std::string("game:40"));
    Send({"{Game 40 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return mine->Ended; }));
    QVERIFY(form.tabGames->Tabs->tabText(1).endsWith(QString::fromUtf8(CloseMark)));
    Send({"{Game 40 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return !form.memConsole->toPlainText().isEmpty(); }));
    Settle();
    const QString pgnPath = Folder.filePath("games.pgn");
    const QString pgn = ReadAll(pgnPath);
    QCOMPARE(pgn.count("[Event "), 1);
    QVERIFY(pgn.contains("[Result \"1-0\"]"));
    const QString read = ReadPgnIndependently(pgnPath);
    if (read.isEmpty())
      QSKIP("node with chess.js is not installed");
    QVERIFY2(read.contains("\"sans\":[\"e4\",\"e5\",\"Nf3\",\"Nc6\",\"Bb5\",\"a6\"]"),
             qPrintable(read));

    // The next game of the user's takes the finished one's tab away.
    Send(MatchStart(OpeningBoards(41, vwBlackPlayer, "Bob", "GuestQBCD")[0], "1600", "1510"));
    QVERIFY(RunUntil([&] {
      return form.CurrentGame() && form.CurrentGame()->GameNo == 41 &&
             form.CurrentGame()->IsPlaying();
    }));
    QCOMPARE(form.GameTabList.size(), size_t(2));
    QCOMPARE(form.GameTabList[0]->GameNo, 3);
    QCOMPARE(form.ChatTabList.size(), size_t(1));
    QCOMPARE(form.tabChats->Tabs->count(), 1);
  }

  void TellsAndChannelTellsOpenTheirTabsAndTypedLinesGoBack() {
    TMainForm &form = Make();
    LogIn();
    Send({"Bob tells you: hello there"});
    QVERIFY(RunUntil([&] { return form.ChatTabList.size() == 2; }));
    QCOMPARE(form.CurrentChat()->Title, std::string("Bob"));
    QCOMPARE(form.tabChats->Tabs->tabText(1), "Bob" + QString::fromUtf8(CloseMark));
    QCOMPARE(form.ChatView->Lines, &form.CurrentChat()->Lines);
    Type(form.edtChat, "hi Bob");
    QVERIFY(Received("tell " + form.CurrentChat()->Key.substr(5) + " hi Bob"));
    QVERIFY(
        QString::fromStdString(form.CurrentChat()->Key).compare("tell:bob", Qt::CaseInsensitive) ==
        0);

    Send({"Anna(50): channel news"});
    QVERIFY(RunUntil([&] { return form.ChatTabList.size() == 3; }));
    QCOMPARE(form.CurrentChat()->Title, std::string("ch 50"));
    Type(form.edtChat, "thanks");
    QVERIFY(Received("tell 50 thanks"));

    // A tell in the background brings its tab forward.
    Send({"Bob tells you: still there?"});
    QVERIFY(RunUntil([&] { return form.CurrentChat()->Title == "Bob"; }));
    QCOMPARE(form.CurrentChat()->Unread, 0);
    QCOMPARE(form.tabChats->Tabs->tabText(1), "Bob" + QString::fromUtf8(CloseMark));

    // Shouts cannot be closed; a tell tab can.
    QTest::mouseClick(form.tabChats->Tabs, Qt::MiddleButton, {},
                      form.tabChats->Tabs->tabRect(0).center());
    QCOMPARE(form.ChatTabList.size(), size_t(3));
    QTest::mouseClick(form.tabChats->Tabs, Qt::MiddleButton, {},
                      form.tabChats->Tabs->tabRect(1).center());
    QCOMPARE(form.ChatTabList.size(), size_t(2));
    QCOMPARE(form.CurrentChat()->Title, std::string("ch 50"));
  }

  void PlayersAnalysisFillsTheEnginePanes() {
    TMainForm &form = Make();
    LogIn();
    ScriptObserve(*Server, OpeningBoards(5, vwObserver, "Anna", "Bob")[2]);
    Type(form.edtConsole, "observe 5");
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));
    Send({"Anna(C)(1500)[5] whispers: thinking hard", "Bob(C)(1612)[5] kibitzes: my plan"});
    QVERIFY(RunUntil([&] { return !form.memTheirs->toPlainText().isEmpty(); }));
    QCOMPARE(form.EngineOutputGame, form.GameTabList[0]);
    QVERIFY(form.lblMine->text().startsWith("Anna"));
    QVERIFY(form.memMine->toPlainText().contains("thinking hard"));
    QVERIFY(form.lblTheirs->text().startsWith("Bob"));
    QVERIFY(form.memTheirs->toPlainText().contains("my plan"));

    // The user's own engine takes the left pane back.
    form.OnEngineLine("-- engine started", "");
    QCOMPARE(form.EngineOutputGame, nullptr);
    QCOMPARE(form.memMine->toPlainText(), QString("-- engine started"));
    QCOMPARE(form.memTheirs->toPlainText(), QString());
    QCOMPARE(form.lblTheirs->text(), QString());
    form.OnEngineLine("d12 +0.31 e4 e5", "+0.31");
    QCOMPARE(form.lblMine->text(), QString::fromStdString(form.Core.Bot.EngineName() + "   +0.31"));
  }

  void GameActionsSendTheirCommandsAndFlipBelongsToTheTab() {
    TMainForm &form = Make();
    LogIn();
    const auto boards = OpeningBoards(30, vwBlackPlayer, "Anna", "GuestQBCD");
    Send(MatchStart(boards[1], "1500", "1612"));
    QVERIFY(RunUntil([&] { return form.CurrentGame() && form.CurrentGame()->IsPlaying(); }));
    QStringList asked;
    bool answer = false;
    form.AskQuestion = [&](const QString &caption, const QString &text) {
      asked << caption + ": " + text;
      return answer;
    };
    form.DoResign();
    QCOMPARE(asked, QStringList{"Resign: Resign this game?"});
    form.DoDraw();
    QVERIFY(Received("draw"));
    QVERIFY(NeverReceived("resign"));
    answer = true;
    form.DoResign();
    QVERIFY(Received("resign"));
    form.DoAbort();
    QVERIFY(Received("abort"));
    QVERIFY(form.memConsole->toPlainText().contains("> abort"));

    TIcsGame *game = form.CurrentGame();
    const bool flipped = game->Flipped;
    form.DoFlip();
    QCOMPARE(game->Flipped, !flipped);
    QCOMPARE(form.Core.IdleModel.Flipped, false);
  }

  void HistoryIsSharedByBothInputLines() {
    TMainForm &form = Make();
    for (const char *line : {"one", "two", "two", "three"})
      Type(form.edtConsole, line);
    QCOMPARE(form.TypedHistory, (std::vector<std::string>{"one", "two", "three"}));
    Type(form.edtConsole, ""); // sent, not kept
    QCOMPARE(form.TypedHistory.size(), size_t(3));
    struct TStep {
      QLineEdit *Edit;
      Qt::Key Key;
      const char *Shown;
    };
    const TStep steps[] = {
        {form.edtChat, Qt::Key_Up, "three"},    {form.edtConsole, Qt::Key_Up, "two"},
        {form.edtChat, Qt::Key_Up, "one"},      {form.edtChat, Qt::Key_Up, "one"},
        {form.edtConsole, Qt::Key_Down, "two"}, {form.edtConsole, Qt::Key_Down, "three"},
        {form.edtConsole, Qt::Key_Down, ""},    {form.edtConsole, Qt::Key_Down, ""},
    };
    for (const TStep &step : steps) {
      QTest::keyClick(step.Edit, step.Key);
      QCOMPARE(step.Edit->text(), QString(step.Shown));
      QCOMPARE(step.Edit->cursorPosition(), step.Edit->text().size());
    }
    QCOMPARE(form.Core.Settings.RecentCommands, (std::vector<std::string>{"three", "two", "one"}));
  }

  void RecentCommandsKeepThreeWithoutTheFixedOnes() {
    TMainForm &form = Make();
    for (const char *command :
         {"who", " finger Anna ", "seek 5", "FINGER anna", "who c", "games", "sought", "HISTORY"})
      form.AddRecent(command);
    QCOMPARE(form.Core.Settings.RecentCommands,
             (std::vector<std::string>{"sought", "games", "FINGER anna"}));
  }

  void ThePlayerMenuActsOnTheClickedHandle() {
    TMainForm &form = Make();
    LogIn();
    Send({"Anna(1500) seeks a game & more"});
    QVERIFY(RunUntil([&] { return form.memConsole->toPlainText().contains("Anna(1500)"); }));
    form.AddRecent("tell Anna a&b");

    form.ConsolePopup(ConsolePoint("1500"));
    QCOMPARE(form.miPlayerName->text(), QString("(no player)"));
    QVERIFY(!form.miFinger->isEnabled());

    form.ConsolePopup(ConsolePoint("Anna"));
    QCOMPARE(form.miPlayerName->text(), QString("Anna"));
    QVERIFY(form.miRecent1->isVisible() && !form.miRecent2->isVisible());
    QCOMPARE(form.miRecent1->text(), QString("tell Anna a&&b"));
    struct TRow {
      QAction *Item;
      const char *Sent;
    };
    for (const TRow row : {TRow{form.miFinger, "finger Anna"}, TRow{form.miObserve, "observe Anna"},
                           TRow{form.miResume, "resume Anna"}, TRow{form.miHistory, "history Anna"},
                           TRow{form.miWhoC, "who c"}, TRow{form.miRecent1, "tell Anna a&b"}}) {
      QVERIFY(row.Item->isEnabled());
      row.Item->trigger();
      QVERIFY2(Received(row.Sent), row.Sent);
    }
    form.miTell->trigger();
    QCOMPARE(form.CurrentChat()->Key, std::string("tell:anna"));
    QCOMPARE(form.CurrentChat()->Title, std::string("Anna"));

    // The match dialog: emptied numbers fall back to 2 and 1.
    QTimer::singleShot(0, [] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString("Match Anna"));
      for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        edit->clear();
      for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == "OK")
          button->click();
    });
    form.miMatch->trigger();
    QVERIFY(Received("match Anna 2 1 r"));
  }

  void MatchCommandsFromTheDialogsFields() {
    struct TCase {
      const char *Minutes, *Increment;
      bool Rated;
      const char *Command;
    };
    for (const TCase c :
         {TCase{"5", "3", true, "match Bob 5 3 r"}, TCase{" 10 ", "0", false, "match Bob 10 0 u"},
          TCase{"x", "", true, "match Bob 2 1 r"}})
      QCOMPARE(MatchCommand("Bob", c.Minutes, c.Increment, c.Rated), std::string(c.Command));
    QCOMPARE(HandleAt("Anna(GM)(1500)", 2), QString("Anna"));
    QCOMPARE(HandleAt("12ab34cd", 5), QString("ab34cd"));
    QCOMPARE(HandleAt("1500 ok", 1), QString());
    QCOMPARE(HandleAt("ok", 0), QString());
  }

  void SavingAGameReplacesAppendsAndReportsAFolderThatIsMissing() {
    TMainForm &form = Make();
    LogIn();
    Send({OpeningBoards(8, vwObserver)[2].ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabList.size() == 1; }));
    const QString path = Folder.filePath("saved.pgn");
    QFile::remove(path);
    QString suggested;
    form.AskPgnFile = [&](const QString &name) {
      suggested = name;
      return path;
    };
    std::optional<TSaveMode> mode = TSaveMode::Replace;
    form.AskPgnSaveMode = [&](const QString &) { return mode; };

    form.DoSavePGN();
    QCOMPARE(suggested, QString("Anna-Bob.pgn"));
    QCOMPARE(ReadAll(path).count("[Event "), 1);
    QCOMPARE(form.StatusView->StatusText, QString("Saved in saved.pgn"));
    mode = TSaveMode::Append;
    form.DoSavePGN();
    QCOMPARE(ReadAll(path).count("[Event "), 2);
    mode = TSaveMode::Replace;
    form.DoSavePGN();
    QCOMPARE(ReadAll(path).count("[Event "), 1);
    mode = std::nullopt;
    QFile::remove(path);
    QFile(path).open(QIODevice::WriteOnly);
    form.DoSavePGN();
    QCOMPARE(ReadAll(path), QString());

    form.AskPgnFile = [&](const QString &) { return Folder.filePath("missing/saved.pgn"); };
    form.DoSavePGN();
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].contains("missing/saved.pgn"), qPrintable(Errors[0]));
    QVERIFY(form.StatusView->StatusAlert);
    QCOMPARE(form.GameTabList.size(), size_t(1));
  }

  void AnUnwritablePgnFileIsAnAlertAndTheGameStays() {
    TMainForm &form = Make();
    form.Core.Settings.PgnPath = Folder.filePath("missing/games.pgn").toStdString();
    LogIn();
    const auto boards = OpeningBoards(44, vwWhitePlayer, "GuestQBCD", "Bob");
    Send(MatchStart(boards[0], "1500", "1612"));
    Send({"{Game 44 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return !form.GameTabList.empty() && form.GameTabList[0]->Ended; }));
    QVERIFY(form.StatusView->StatusAlert);
    QVERIFY(form.StatusView->StatusText.startsWith("Cannot write "));
    QCOMPARE(form.GameTabList.size(), size_t(1));
    // Closed, it leaves the idle board headed by the handle and the rating.
    form.DoCloseTab();
    QCOMPARE(form.BoardView->Model, &form.Core.IdleModel);
    QCOMPARE(form.Core.IdleModel.Headline, std::string("GuestQBCD (1500)"));
  }

  void AConsoleFloodStaysBoundedAndAReaderStaysPut() {
    TMainForm &form = Make();
    LogIn();
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
      lines.push_back("flood line " + std::to_string(i));
    int ticksDuringFlood = 0;
    Send(lines);
    QVERIFY(RunUntil([&] {
      ++ticksDuringFlood;
      return form.memConsole->toPlainText().endsWith("flood line 9999");
    }));
    QVERIFY(ticksDuringFlood > 1);
    QVERIFY(form.memConsole->document()->blockCount() <= TMainForm::MaxMemoLines);
    QVERIFY(form.Core.Session.Console().Lines.size() <= TIcsSession::MaxChatLines);
    QScrollBar *bar = form.memConsole->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled back, the reader keeps the same lines in view.
    bar->setValue(bar->maximum() / 2);
    const QString before = form.memConsole->cursorForPosition(QPoint(2, 2)).block().text();
    Send({"one more", "and another"});
    QVERIFY(RunUntil([&] { return form.memConsole->toPlainText().endsWith("and another"); }));
    QCOMPARE(form.memConsole->cursorForPosition(QPoint(2, 2)).block().text(), before);
  }

  void BadServerTextIsShownAndNothingBreaks() {
    TMainForm &form = Make();
    LogIn();
    const std::string huge(1 << 20, 'x');
    Send({huge, "bell\x07 and \x1b[31m escape", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d rtl",
          "\xe4\xbd\xa0\xe5\xa5\xbd \xff\xfe broken",
          "Bo\x01"
          "b tells you: odd"});
    QVERIFY(RunUntil([&] { return form.memConsole->toPlainText().contains("odd"); }));
    const QString console = form.memConsole->toPlainText();
    QVERIFY(console.contains(QString::fromUtf8("Bo\u2401b tells you: odd")));
    QVERIFY(console.contains(QString::fromUtf8("bell\u2407 and \u241b[31m escape")));
    QVERIFY(console.contains(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd rtl")));
    QVERIFY(console.contains(QString::fromUtf8("\u4f60\u597d")));
    QVERIFY(console.size() < 100000);
    // The console shows a cut line; the session keeps what arrived.
    size_t longest = 0;
    for (const TChatLine &line : form.Core.Session.Console().Lines)
      longest = std::max(longest, line.Text.size());
    QCOMPARE(longest, huge.size());
    form.ChatView->resize(300, 200);
    QVERIFY(!form.ChatView->RenderBuffer().isNull());
  }
};

QTEST_MAIN(TTabsTest)
#include "tabs_test.moc"
