// The game and chat tabs, the console, the input lines, the player menu and
// saving games, driven by the real session against the fake server.

#include "app/analysiscontrol.h"
#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/enginepanes.h"
#include "app/gametabs.h"
#include "app/lobbytab.h"
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "app/textboxes.h"
#include "app/typedhistory.h"
#include "botsettings.h"
#include "chess/fen.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "dialogs/matchdialog.h"
#include "formprobe.h"
#include "views/assets.h"
#include "views/boardview.h"
#include "views/chatview.h"
#include "views/evalbar.h"
#include "views/holdingsview.h"
#include "views/palette.h"
#include "views/seekgraph.h"
#include "views/sideview.h"
#include "views/statusview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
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
#include <QTableView>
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

// Returns an empty string when the file cannot be opened, so a missing file and an empty file read
// alike.
QString ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The first game of a PGN file through chess.js, as the other PGN tests read it;
// empty when node or chess.js is missing.
QString ReadPgnIndependently(const QString &path) {
  // Needs node on the PATH and chess.js installed under the pgncheck folder; if either is missing,
  // the caller skips the cross-check instead of failing.
  const QString node = QStandardPaths::findExecutable("node");
  const QString modules = QString(OSTREL_SOURCE_DIR) + "/tests/chess/pgncheck";
  if (node.isEmpty() || !QDir(modules + "/node_modules/chess.js").exists())
    return {};
  QProcess process;
  // The reader script gets the PGN path and the modules folder. It is allowed 30 seconds, and
  // stdout and stderr are joined so that any error ends up in the failure message.
  process.start(node, {QString(OSTREL_SOURCE_DIR) + "/tests/program/pgnread.mjs", path, modules});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

class TTabsTest : public QObject {
  Q_OBJECT

private:
  // Provides the settings file, the data folder and every PGN file the tests write.
  QTemporaryDir Folder;
  // A fresh fake server for each test, made in init and reset in cleanup after the form.
  std::unique_ptr<TFakeFicsServer> Server;
  std::unique_ptr<TMainForm> Form;
  // Collects every ReportError text, so a test can count and read the errors instead of failing on
  // the first one.
  QStringList Errors;

  // Removing the settings file gives each form default settings.
  TMainForm &Make() {
    QFile::remove(Folder.filePath("ostrel_ics.ini"));
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    // Every question is answered yes. The session points at the local fake server with no stored
    // login, and finished games are appended to games.pgn in the temporary folder. The window is
    // shown at a fixed size so that the tab strip and region positions come out the same each run.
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
    // Waits up to ten seconds of wall time. Each round handles Qt events, lets the form tick and
    // sleeps 1 ms so the server thread can run. After success, one more processEvents lets the
    // widgets catch up with the state that satisfied done.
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
    // About 100 rounds of 1 ms, for checks that something did not happen, where there is no
    // condition to wait for.
    for (int i = 0; i < 100; ++i) {
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Waits until the server has received a line exactly equal to text, so every argument must
  // match.
  bool Received(const std::string &text) {
    return RunUntil([&] {
      for (const auto &line : Server->Received())
        if (line.Text == text)
          return true;
      return false;
    });
  }
  // Checks at once, without waiting, that no received line starts with prefix; callers settle or
  // wait for a later command first.
  bool NeverReceived(const std::string &prefix) {
    for (const auto &line : Server->Received())
      if (line.Text.compare(0, prefix.size(), prefix) == 0)
        return false;
    return true;
  }

  void LogIn() {
    // The fake server is scripted to accept the guest login. The wait covers both the online state
    // and the interface line that the session sends after logging in.
    Server->ScriptLogin("GuestQBCD", "");
    Form->Core.Session.Guest = true;
    Form->Core.Session.ConnectNow();
    QVERIFY(RunUntil([&] { return Form->Core.Session.State == ssOnline; }));
    QVERIFY(Received("set interface Ostrel ICS"));
  }

  // Focus, text and Return together act like a user sending the line from that input.
  void Type(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // A block the fake server does not take fails the test.
  void Send(const std::vector<std::string> &lines) { QVERIFY(SendBlock(*Server, lines)); }

  // The close button of a tab, or none.
  static QWidget *CloseButton(QTabBar *tabs, int index) {
    // The close button sits on the left or the right side depending on the style, so both sides
    // are tried.
    QWidget *left = tabs->tabButton(index, QTabBar::LeftSide);
    return left ? left : tabs->tabButton(index, QTabBar::RightSide);
  }

  // The player menu's items: the handle heads the player commands; the
  // three recent commands follow the server's own and a separator.
  QMenu *PlayerMenu() { return Form->Console().PlayerMenu(); }
  // Searches the session's first chat, the console, for a line containing part.
  bool ConsoleHas(const std::string &part) const {
    const auto &lines = Form->Core.Session.Chats[0]->Lines;
    return std::any_of(lines.begin(), lines.end(), [&](const TChatLine &line) {
      return line.Text.find(part) != std::string::npos;
    });
  }
  // The heading is the action just before Finger.
  QAction *Heading() {
    const QList<QAction *> items = PlayerMenu()->actions();
    return items[items.indexOf(MenuItem(*PlayerMenu(), "&Finger")) - 1];
  }
  // Assumes that the player menu's recent commands begin at action 4; adding or removing earlier
  // actions in the menu shifts this.
  QAction *Recent(int n) { return PlayerMenu()->actions()[4 + n]; }

  // Double-clicks the row of a lobby table whose first column reads first.
  static bool DoubleClickRow(QTableView &table, const QString &first, int column = 0) {
    // The row is scrolled into view so that its rect lies in the viewport, and a single click
    // comes before the double click because a real double click starts with a press. Returns false
    // when no row matches, which callers verify.
    QAbstractItemModel *model = table.model();
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, column);
      if (model->data(index).toString() != first)
        continue;
      table.scrollTo(index);
      const QPoint at = table.visualRect(index).center();
      QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
      return true;
    }
    return false;
  }

  // Answers the next modal dialog: fills its fields, then presses button.
  static void AnswerDialog(const std::function<void(QWidget *dialog)> &fill, const char *button) {
    // Runs once the dialog's modal loop has started. Every button whose text equals button exactly
    // is clicked, so the text must match as shown, including any mnemonic.
    QTimer::singleShot(0, [fill, button] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      fill(dialog);
      for (QPushButton *each : dialog->findChildren<QPushButton *>())
        if (each->text() == button)
          each->click();
    });
  }

  // The text position of the first occurrence of word in the console.
  QPoint ConsolePoint(const QString &word) {
    QPlainTextEdit *console = Form->Console().Text();
    // Moving one character past the match's start puts the point inside the word instead of on its
    // left edge.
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
    // A new server for each test, so its received lines start empty.
    Server = std::make_unique<TFakeFicsServer>();
    Errors.clear();
  }
  void cleanup() {
    // The form goes first, while the server it is connected to still exists.
    Form.reset();
    Server.reset();
  }

  void ObservedGamesGetTabsInOrderAndClosingStopsObserving() {
    TMainForm &form = Make();
    LogIn();
    // The server is told in advance how to answer observe 5 and observe 9.
    ScriptObserve(*Server, OpeningBoards(5, vwObserver, "Anna", "Bob")[2]);
    ScriptObserve(*Server, OpeningBoards(9, vwObserver, "Carl", "Dora")[1]);
    // With no game tabs, the main page sits 20 scaled pixels from the top.
    QCOMPARE(Region(form, "main")->y(), form.Scaled(20));
    Type(form.Console().Input(), "observe 5");
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));
    // The page, board included, moves down under the strip that came with
    // the first tab, and back up when the last tab goes.
    QVERIFY(form.GameTabs().Control()->StripHeight() > 0);
    QCOMPARE(Region(form, "main")->y(), form.GameTabs().Control()->StripHeight() + form.Scaled(20));
    Type(form.Console().Input(), "observe 9");
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 2; }));
    // Tabs keep the order in which the games were observed.
    QCOMPARE(form.GameTabs().At(0)->GameNo, 5);
    QCOMPARE(form.GameTabs().At(1)->GameNo, 9);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(form.GameTabs().Control()->Tabs->tabText(i),
               QString::fromStdString(form.GameTabs().At(i)->TabCaption()));
      QVERIFY(CloseButton(form.GameTabs().Control()->Tabs, i));
    }
    // A new observed game takes the focus; board, moves and FEN follow it.
    QCOMPARE(form.GameTabs().Current(), form.GameTabs().At(1));
    QCOMPARE(form.ShownModel(), static_cast<TBoardModel *>(form.GameTabs().At(1)));
    QCOMPARE(Region<QLabel>(form, "fen")->text(),
             QString::fromStdString(PositionToFen(form.GameTabs().At(1)->Game.Pos)));
    QVERIFY(Region<QLabel>(form, "fen")
                ->text()
                .startsWith("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b"));

    // Selecting tab 0 moves the side view to that game.
    form.GameTabs().Control()->Tabs->setCurrentIndex(0);
    QCOMPARE(form.Side().Model, static_cast<TBoardModel *>(form.GameTabs().At(0)));

    // A left click on a tab only selects; its close button closes it.
    QTabBar *tabs = form.GameTabs().Control()->Tabs;
    // A click on tab 1 only makes it current; the count stays at 2.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(form.GameTabs().Count(), 2);
    QCOMPARE(form.GameTabs().Current(), form.GameTabs().At(1));
    // The close button removes the tab and sends unobserve for its game number.
    QTest::mouseClick(CloseButton(tabs, 1), Qt::LeftButton);
    QCOMPARE(form.GameTabs().Count(), 1);
    QVERIFY(Received("unobserve 9"));
    // A middle click on the other.
    QTest::mouseClick(form.GameTabs().Control()->Tabs, Qt::MiddleButton, {},
                      form.GameTabs().Control()->Tabs->tabRect(0).center());
    QVERIFY(Received("unobserve 5"));
    QCOMPARE(form.GameTabs().Count(), 0);
    QCOMPARE(Region(form, "main")->y(), form.Scaled(20));
    // With no tabs left, the idle model is shown with the handle as its headline.
    QCOMPARE(form.ShownModel(), &form.Core.IdleModel);
    QCOMPARE(form.Core.IdleModel.Headline, std::string("GuestQBCD"));
  }

  void TheServerRemovingAnObservedGameClosesItsTab() {
    TMainForm &form = Make();
    LogIn();
    // No observe command is typed: a board line sent unasked still opens a tab, and the server's
    // removal line closes it, leaving the tab bar empty as well.
    Send({OpeningBoards(14, vwObserver)[0].ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));
    Send({"Removing game 14 from observation list."});
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 0; }));
    QCOMPARE(form.GameTabs().Control()->Tabs->count(), 0);
  }

  // The user's crazyhouse game: each player's pieces in hand show in that
  // player's row, and a pawn dragged from there onto the board goes to the
  // server in its drop form; one dragged to the last rank goes nowhere.
  void ACrazyhouseGameShowsThePiecesInHandAndTakesADrop() {
    TMainForm &form = Make();
    LogIn();
    // A board built by hand; in the FICS board line, relation 1 means the user is playing and it
    // is the user's move.
    TBoardLine board;
    board.GameNo = 31;
    board.White = "GuestQBCD";
    board.Black = "Zed";
    board.Relation = 1;
    // The holdings line gives White two pawns and a knight and Black a queen. White's two kinds
    // become two cells, with the pawn cell counting 2.
    Send({"{Game 31 (GuestQBCD vs. Zed) Creating unrated crazyhouse match.}", board.ToLine(),
          "<b1> game 31 white [PPN] black [Q]"});
    auto *mine = Region<THoldingsView>(form, "bottom hand");
    QVERIFY(RunUntil([&] { return mine->Cells().size() == 2; }));
    QVERIFY(mine->isVisible());
    QCOMPARE(mine->Side(), TSide::White);
    QCOMPARE(mine->Cells()[0].Count, 2);
    const std::vector<THandCell> theirs = Region<THoldingsView>(form, "top hand")->Cells();
    QCOMPARE(theirs.size(), size_t(1));
    QCOMPARE(theirs[0].Kind, ptQueen);

    TBoardView &view = form.Board();
    // Drags from the first held cell, the pawns, to the centre of square, mapped from board
    // coordinates into the holdings view; the four intermediate moves let the drag begin.
    const auto dragTo = [&](const char *square) {
      const QPoint from = mine->Cells()[0].Area.center();
      const QPoint to =
          mine->mapFromGlobal(view.mapToGlobal(view.SquareRect(ParseSquare(square)).center()));
      QTest::mousePress(mine, Qt::LeftButton, {}, from);
      for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(mine, from + (to - from) * step / 4);
      QTest::mouseRelease(mine, Qt::LeftButton, {}, to);
    };
    // A pawn dropped on the eighth rank is refused, so nothing starting with P@ goes out; a drop
    // on e4 is sent as P@e4.
    dragTo("e8");
    Settle();
    QVERIFY(NeverReceived("P@"));
    dragTo("e4");
    QVERIFY(Received("P@e4"));
  }

  void AnIsolatedPositionClosesWithoutACommand() {
    TMainForm &form = Make();
    LogIn();
    TBoardLine board = OpeningBoards(21, vwObserver)[3];
    // Relation -3 is the FICS code for an isolated position, which has no game on the server to
    // leave.
    board.Relation = -3;
    Send({board.ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));
    // Counting the server's lines before closing shows that the close sent nothing: the only new
    // line afterwards is the typed date.
    const size_t sent = Server->Received().size();
    MenuItem(form, "&Close tab")->trigger();
    QCOMPARE(form.GameTabs().Count(), 0);
    QVERIFY(form.Core.Session.Games.empty());
    Type(form.Console().Input(), "date");
    QVERIFY(Received("date"));
    QCOMPARE(Server->Received().size(), sent + 1);
  }

  void TheUsersFinishedGameIsMarkedAndAppendedOnce() {
    TMainForm &form = Make();
    LogIn();
    // An observed game comes first, so the user's game opens as the second tab.
    ScriptObserve(*Server, OpeningBoards(3, vwObserver, "Carl", "Dora")[0]);
    Type(form.Console().Input(), "observe 3");
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));

    const auto boards = OpeningBoards(40, vwWhitePlayer, "GuestQBCD", "Bob");
    Send(MatchStart(boards[0], "1500", "1612"));
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 2; }));
    TIcsGame *mine = form.GameTabs().At(1);
    QCOMPARE(form.GameTabs().Current(), mine);
    // The user's running game has no close button, and a middle click leaves it open.
    QVERIFY(!CloseButton(form.GameTabs().Control()->Tabs, 1));
    // The user's running game cannot be closed from its tab.
    QTest::mouseClick(form.GameTabs().Control()->Tabs, Qt::MiddleButton, {},
                      form.GameTabs().Control()->Tabs->tabRect(1).center());
    QCOMPARE(form.GameTabs().Count(), 2);
    // MatchStart's ratings give the user, as White, a rating of 1500.
    QCOMPARE(form.Core.MyRating, std::string("1500"));

    // An observed game updating meanwhile keeps the user's game in front.
    Send({OpeningBoards(3, vwObserver, "Carl", "Dora")[1].ToLine()});
    // The observed game's update arrives first, then all of the user's boards; the user's game
    // must stay the current tab throughout.
    for (size_t ply = 1; ply < boards.size(); ++ply)
      Send({boards[ply].ToLine()});
    QVERIFY(RunUntil([&] { return mine->Game.PlyCount == int(boards.size()) - 1; }));
    QCOMPARE(form.GameTabs().Current(), mine);

    // A say in game 40 opens a chat tab keyed game:40.
    Send({"Bob[40] says: good luck"});
    QVERIFY(RunUntil([&] { return form.ChatTabs().Count() == 2; }));
    QCOMPARE(form.ChatTabs().At(1)->Key, std::string("game:40"));
    Send({"{Game 40 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return mine->Ended; }));
    // Once the game has ended, its tab gets a close button.
    QVERIFY(CloseButton(form.GameTabs().Control()->Tabs, 1));
    // The same ending line is sent a second time, yet the PGN file holds a single Event tag, so
    // the game is appended only once.
    Send({"{Game 40 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return !form.Console().Text()->toPlainText().isEmpty(); }));
    Settle();
    const QString pgnPath = Folder.filePath("games.pgn");
    const QString pgn = ReadAll(pgnPath);
    QCOMPARE(pgn.count("[Event "), 1);
    QVERIFY(pgn.contains("[Result \"1-0\"]"));

    // The next game of the user's takes the finished one's tab away, and
    // the game's chat with it.
    Send(MatchStart(OpeningBoards(41, vwBlackPlayer, "Bob", "GuestQBCD")[0], "1600", "1510"));
    // Game 41 takes the ended game 40's tab and its chat; the observed game 3 stays at index 0.
    QVERIFY(RunUntil([&] {
      return form.GameTabs().Current() && form.GameTabs().Current()->GameNo == 41 &&
             form.GameTabs().Current()->IsPlaying();
    }));
    QCOMPARE(form.GameTabs().Count(), 2);
    QCOMPARE(form.GameTabs().At(0)->GameNo, 3);
    QCOMPARE(form.ChatTabs().Count(), 1);
    QCOMPARE(form.ChatTabs().Control()->Tabs->count(), 2); // the shouts and the lobby

    // chess.js must read back the appended game's moves. Without node or chess.js, the rest is
    // skipped after the checks above have already run.
    const QString read = ReadPgnIndependently(pgnPath);
    if (read.isEmpty())
      QSKIP("node with chess.js is not installed");
    QVERIFY2(read.contains("\"sans\":[\"e4\",\"e5\",\"Nf3\",\"Nc6\",\"Bb5\",\"a6\"]"),
             qPrintable(read));
  }

  void TellsAndChannelTellsOpenTheirTabsAndTypedLinesGoBack() {
    TMainForm &form = Make();
    LogIn();
    // A tell opens a tab titled with the sender. Lines typed there go back as tell followed by the
    // key after its five-character "tell:" prefix, and the key compares case-insensitively to
    // tell:bob.
    Send({"Bob tells you: hello there"});
    QVERIFY(RunUntil([&] { return form.ChatTabs().Count() == 2; }));
    QCOMPARE(form.ChatTabs().Current()->Title, std::string("Bob"));
    QCOMPARE(form.ChatTabs().Control()->Tabs->tabText(1), QString("Bob"));
    QCOMPARE(form.ChatTabs().View()->Lines, &form.ChatTabs().Current()->Lines);
    Type(form.ChatTabs().Input(), "hi Bob");
    QVERIFY(Received("tell " + form.ChatTabs().Current()->Key.substr(5) + " hi Bob"));
    QVERIFY(QString::fromStdString(form.ChatTabs().Current()->Key)
                .compare("tell:bob", Qt::CaseInsensitive) == 0);

    // A channel tell opens a tab titled ch 50, and lines typed there go to the channel as tell 50.
    Send({"Anna(50): channel news"});
    QVERIFY(RunUntil([&] { return form.ChatTabs().Count() == 3; }));
    QCOMPARE(form.ChatTabs().Current()->Title, std::string("ch 50"));
    Type(form.ChatTabs().Input(), "thanks");
    QVERIFY(Received("tell 50 thanks"));

    // A tell in the background brings its tab forward.
    Send({"Bob tells you: still there?"});
    QVERIFY(RunUntil([&] { return form.ChatTabs().Current()->Title == "Bob"; }));
    // The tab that came forward is being read, so its unread count is 0.
    QCOMPARE(form.ChatTabs().Current()->Unread, 0);
    QCOMPARE(form.ChatTabs().Control()->Tabs->tabText(1), QString("Bob"));

    // Shouts cannot be closed; a tell tab can.
    QTest::mouseClick(form.ChatTabs().Control()->Tabs, Qt::MiddleButton, {},
                      form.ChatTabs().Control()->Tabs->tabRect(0).center());
    // Tab 0, the shouts, ignores a middle click. The tell tab closes, and the channel tab becomes
    // current.
    QCOMPARE(form.ChatTabs().Count(), 3);
    QTest::mouseClick(form.ChatTabs().Control()->Tabs, Qt::MiddleButton, {},
                      form.ChatTabs().Control()->Tabs->tabRect(1).center());
    QCOMPARE(form.ChatTabs().Count(), 2);
    QCOMPARE(form.ChatTabs().Current()->Title, std::string("ch 50"));
  }

  void PlayersAnalysisFillsTheEnginePanes() {
    TMainForm &form = Make();
    LogIn();
    ScriptObserve(*Server, OpeningBoards(5, vwObserver, "Anna", "Bob")[2]);
    Type(form.Console().Input(), "observe 5");
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));
    // While the observed game is shown, Anna's whisper fills the left pane and Bob's kibitz the
    // right one, each titled with the player's handle.
    Send({"Anna(C)(1500)[5] whispers: thinking hard", "Bob(C)(1612)[5] kibitzes: my plan"});
    QVERIFY(RunUntil(
        [&] { return !Region<QPlainTextEdit>(form, "their engine")->toPlainText().isEmpty(); }));
    QCOMPARE(form.EnginePanes().ShownGame(), form.GameTabs().At(0));
    QVERIFY(Region<QLabel>(form, "my engine title")->text().startsWith("Anna"));
    QVERIFY(Region<QPlainTextEdit>(form, "my engine")->toPlainText().contains("thinking hard"));
    QVERIFY(Region<QLabel>(form, "their engine title")->text().startsWith("Bob"));
    QVERIFY(Region<QPlainTextEdit>(form, "their engine")->toPlainText().contains("my plan"));

    // The user's own engine takes the left pane back.
    form.Core.OnEngineLine("-- engine started", "");
    QCOMPARE(form.EnginePanes().ShownGame(), nullptr);
    QCOMPARE(Region<QPlainTextEdit>(form, "my engine")->toPlainText(),
             QString("-- engine started"));
    QCOMPARE(Region<QPlainTextEdit>(form, "their engine")->toPlainText(), QString());
    QCOMPARE(Region<QLabel>(form, "their engine title")->text(), QString());
    form.Core.OnEngineLine("d12 +0.31 e4 e5", "+0.31");
    QCOMPARE(Region<QLabel>(form, "my engine title")->text(),
             QString::fromStdString(form.Core.Bot.EngineName() + "   +0.31"));
  }

  void AnalysisFollowsTheShownGameAndStopsWhenItIsLeft() {
    TMainForm &form = Make();
    LogIn();
    // The fake engine is configured so that Analyse starts a real process.
    ChangeBotSettings(form.Core.Bot,
                      [&](TBotSettings &settings) { settings.EnginePath = OSTREL_FAKE_ENGINE; });
    ScriptObserve(*Server, OpeningBoards(5, vwObserver, "Anna", "Bob")[0]);
    ScriptObserve(*Server, OpeningBoards(9, vwObserver, "Carl", "Dora")[1]);
    Type(form.Console().Input(), "observe 5");
    Type(form.Console().Input(), "observe 9");
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 2; }));
    form.GameTabs().Control()->Tabs->setCurrentIndex(0);
    QAction *analyse = MenuItem(form, "A&nalyse");
    QCOMPARE(analyse->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));

    // Game 5 stands at its start: the engine's lines and score reach the pane.
    analyse->trigger();
    // For game 5, the pane fills with the engine's lines, and the title ends with the score. The
    // bar shows a share above one half for a score of +0.15, and the engine panes become visible.
    QVERIFY(form.AnalysisControl().Running());
    QVERIFY(RunUntil(
        [&] { return Region<QPlainTextEdit>(form, "my engine")->toPlainText().contains("D: 2"); }));
    QVERIFY(Region<QPlainTextEdit>(form, "my engine")->toPlainText().contains("e4 e5"));
    QVERIFY(Region<QLabel>(form, "my engine title")->text().endsWith("+0.15"));
    QVERIFY(form.AnalysisControl().Bar().isVisible());
    QVERIFY(form.AnalysisControl().Bar().Share() > 0.5);
    QVERIFY(Region(form, "engines")->isVisibleTo(&form));

    // Switching to the other tab stops the analysis and hides both the bar and the engine panes.
    form.GameTabs().Control()->Tabs->setCurrentIndex(1);
    QVERIFY(!form.AnalysisControl().Running());
    QVERIFY(!form.AnalysisControl().Bar().isVisible());
    QVERIFY(!Region(form, "engines")->isVisibleTo(&form));

    analyse->trigger();
    QVERIFY(form.AnalysisControl().Running());
    // Minimising the window also stops the analysis.
    form.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QVERIFY(!form.AnalysisControl().Running());
    form.setWindowState(Qt::WindowNoState);

    // A game of the user's begins: no analysis while it runs.
    const auto boards = OpeningBoards(30, vwBlackPlayer, "Anna", "GuestQBCD");
    // Once a game of the user's is running, Analyse on an observed tab is refused with an alert in
    // the status line.
    Send(MatchStart(boards[1], "1500", "1612"));
    QVERIFY(RunUntil(
        [&] { return form.GameTabs().Current() && form.GameTabs().Current()->IsPlaying(); }));
    form.GameTabs().Control()->Tabs->setCurrentIndex(0);
    analyse->trigger();
    QVERIFY(!form.AnalysisControl().Running());
    QCOMPARE(form.StatusLine().StatusText,
             QString("No analysis while you play: FICS forbids engine help in your own game"));
    QVERIFY(form.StatusLine().StatusAlert);
  }

  void GameActionsSendTheirCommandsAndFlipBelongsToTheTab() {
    TMainForm &form = Make();
    LogIn();
    const auto boards = OpeningBoards(30, vwBlackPlayer, "Anna", "GuestQBCD");
    Send(MatchStart(boards[1], "1500", "1612"));
    QVERIFY(RunUntil(
        [&] { return form.GameTabs().Current() && form.GameTabs().Current()->IsPlaying(); }));
    // AskQuestion is replaced to record each caption and text and to answer with answer; the first
    // Resign is declined, so nothing is sent.
    QStringList asked;
    bool answer = false;
    form.AskQuestion = [&](const QString &caption, const QString &text) {
      asked << caption + ": " + text;
      return answer;
    };
    MenuItem(form, "&Resign")->trigger();
    QCOMPARE(asked, QStringList{"Resign: Resign this game?"});
    MenuItem(form, "Offer or accept a &draw")->trigger();
    QVERIFY(Received("draw"));
    // The draw was sent after the declined resign, so a resign command would already have arrived
    // by the time draw did.
    QVERIFY(NeverReceived("resign"));
    answer = true;
    MenuItem(form, "&Resign")->trigger();
    QVERIFY(Received("resign"));
    MenuItem(form, "&Abort")->trigger();
    QVERIFY(Received("abort"));
    // Sent commands are echoed in the console after "> ".
    QVERIFY(form.Console().Text()->toPlainText().contains("> abort"));

    // Flip changes only the current game's Flipped, not the idle model's.
    TIcsGame *game = form.GameTabs().Current();
    const bool flipped = game->Flipped;
    MenuItem(form, "&Flip board")->trigger();
    QCOMPARE(game->Flipped, !flipped);
    QCOMPARE(form.Core.IdleModel.Flipped, false);
  }

  void HistoryIsSharedByBothInputLines() {
    TMainForm &form = Make();
    for (const char *line : {"one", "two", "two", "three"})
      Type(form.Console().Input(), line);
    // The repeated "two" is kept once.
    QCOMPARE(form.TypedHistory().Lines(), (std::vector<std::string>{"one", "two", "three"}));
    // An empty line is sent but not added to the history.
    Type(form.Console().Input(), ""); // sent, not kept
    QCOMPARE(form.TypedHistory().Lines().size(), size_t(3));
    struct TStep {
      QLineEdit *Edit;
      Qt::Key Key;
      const char *Shown;
    };
    // Both inputs step through one history: Up continues from where the other input left off. Up
    // at the oldest entry stays there, and Down past the newest entry gives an empty line. The
    // cursor always ends at the end of the text.
    const TStep steps[] = {
        {form.ChatTabs().Input(), Qt::Key_Up, "three"},
        {form.Console().Input(), Qt::Key_Up, "two"},
        {form.ChatTabs().Input(), Qt::Key_Up, "one"},
        {form.ChatTabs().Input(), Qt::Key_Up, "one"},
        {form.Console().Input(), Qt::Key_Down, "two"},
        {form.Console().Input(), Qt::Key_Down, "three"},
        {form.Console().Input(), Qt::Key_Down, ""},
        {form.Console().Input(), Qt::Key_Down, ""},
    };
    for (const TStep &step : steps) {
      QTest::keyClick(step.Edit, step.Key);
      QCOMPARE(step.Edit->text(), QString(step.Shown));
      QCOMPARE(step.Edit->cursorPosition(), step.Edit->text().size());
    }
    // The stored recent commands list the newest first.
    QCOMPARE(form.Core.Settings.RecentCommands, (std::vector<std::string>{"three", "two", "one"}));
  }

  void RecentCommandsKeepThreeWithoutTheFixedOnes() {
    TMainForm &form = Make();
    // Of the eight commands, only three are kept, newest first; who, who c and HISTORY are not
    // among them.
    for (const char *command :
         {"who", " finger Anna ", "seek 5", "FINGER anna", "who c", "games", "sought", "HISTORY"})
      form.Console().AddRecent(command);
    QCOMPARE(form.Core.Settings.RecentCommands,
             (std::vector<std::string>{"sought", "games", "FINGER anna"}));
  }

  void ThePlayerMenuActsOnTheClickedHandle() {
    TMainForm &form = Make();
    LogIn();
    // The ampersands in the seek line and in the recent tell must survive: the menu shows the tell
    // with a doubled ampersand, and the command goes out with a single one.
    Send({"Anna(1500) seeks a game & more"});
    QVERIFY(RunUntil([&] { return form.Console().Text()->toPlainText().contains("Anna(1500)"); }));
    form.Console().AddRecent("tell Anna a&b");

    // A point on the rating digits finds no handle, so the heading reads (no player) and Finger is
    // disabled.
    form.Console().PreparePlayerMenu(ConsolePoint("1500"));
    QCOMPARE(Heading()->text(), QString("(no player)"));
    QVERIFY(!MenuItem(*PlayerMenu(), "&Finger")->isEnabled());

    form.Console().PreparePlayerMenu(ConsolePoint("Anna"));
    QCOMPARE(Heading()->text(), QString("Anna"));
    // Only one recent command exists, so only the first recent slot is visible.
    QVERIFY(Recent(0)->isVisible() && !Recent(1)->isVisible());
    QCOMPARE(Recent(0)->text(), QString("tell Anna a&&b"));
    auto item = [this](const char *caption) { return MenuItem(*PlayerMenu(), caption); };
    struct TRow {
      QAction *Item;
      const char *Sent;
    };
    // Each player item sends its command with the handle, and the recent tell is sent as typed.
    for (const TRow row :
         {TRow{item("&Finger"), "finger Anna"}, TRow{item("&Observe"), "observe Anna"},
          TRow{item("&Resume"), "resume Anna"}, TRow{item("&History"), "history Anna"},
          TRow{item("Who &c"), "who c"}, TRow{Recent(0), "tell Anna a&b"}}) {
      QVERIFY(row.Item->isEnabled());
      row.Item->trigger();
      QVERIFY2(Received(row.Sent), row.Sent);
    }
    item("&Tell")->trigger();
    // Tell opens a chat tab for Anna instead of sending a command.
    QCOMPARE(form.ChatTabs().Current()->Key, std::string("tell:anna"));
    QCOMPARE(form.ChatTabs().Current()->Title, std::string("Anna"));

    // The match dialog: emptied numbers fall back to 2 and 1.
    QTimer::singleShot(0, [] {
      QWidget *dialog = QApplication::activeModalWidget();
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), QString("Match Anna"));
      // With both number fields cleared, the command is match Anna 2 1 r.
      for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        edit->clear();
      for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == "OK")
          button->click();
    });
    item("&Match")->trigger();
    QVERIFY(Received("match Anna 2 1 r"));
  }

  void MatchCommandsFromTheDialogsFields() {
    struct TCase {
      const char *Minutes, *Increment;
      bool Rated;
      const char *Command;
    };
    // MatchCommand trims the numbers, replaces an unreadable or empty one with 2 for the minutes
    // and 1 for the increment, and ends with r or u.
    for (const TCase c :
         {TCase{"5", "3", true, "match Bob 5 3 r"}, TCase{" 10 ", "0", false, "match Bob 10 0 u"},
          TCase{"x", "", true, "match Bob 2 1 r"}})
      QCOMPARE(MatchCommand("Bob", c.Minutes, c.Increment, c.Rated), std::string(c.Command));
    // A handle before title and rating marks, a handle containing digits, a position inside a
    // number, and a short word; the last two give no handle.
    QCOMPARE(HandleAt("Anna(GM)(1500)", 2), QString("Anna"));
    QCOMPARE(HandleAt("12ab34cd", 5), QString("ab34cd"));
    QCOMPARE(HandleAt("1500 ok", 1), QString());
    QCOMPARE(HandleAt("ok", 0), QString());
  }

  void TheLobbyFillsFromTheServerAndItsRowsSendTheirCommands() {
    // Runs once for each of the two forms of the listings that the fake server can script, with a
    // fresh server and form each round.
    for (const bool original : {false, true}) {
      Server = std::make_unique<TFakeFicsServer>();
      ScriptListings(*Server, original);
      TMainForm &form = Make();
      LogIn();
      TLobbyTab &lobby = form.Lobby();
      TChatTabs &chats = form.ChatTabs();
      QVERIFY(!lobby.isVisible());
      // The lobby is the page after the last chat tab, and showing it hides the chat input.
      chats.Control()->Tabs->setCurrentIndex(chats.Count());
      QVERIFY(lobby.isVisible() && !chats.Input()->isVisible());
      QCOMPARE(lobby.GamesNote().text(),
               QString("Refresh asks the server for the games in progress"));

      // Seeks: live from the seek lines; a click on the graph plays one.
      Send(SeekLines(original));
      QVERIFY(RunUntil([&] { return lobby.SeekTable().model()->rowCount() == 4; }));
      // The removal line drops seek 3, leaving three rows.
      Send({"<sr> 3"});
      QVERIFY(RunUntil([&] { return lobby.SeekTable().model()->rowCount() == 3; }));
      // Seek 12 is a computer's. A click on its place in the graph sends play 12, and a double
      // click on row 40 sends play 40.
      const TLobbySeek &computer = lobby.Lists().Seeks().at(12);
      QVERIFY(computer.Computer);
      QTest::mouseClick(&lobby.Graph(), Qt::LeftButton, {},
                        lobby.Graph().PlaceOf(computer).toPoint());
      QVERIFY(Received("play 12"));
      QVERIFY(DoubleClickRow(lobby.SeekTable(), "40"));
      QVERIFY(Received("play 40"));
      // A chat line does not take the lobby away.
      Send({"Anna shouts: hello"});
      // Settling gives the shout time to arrive before checking that the lobby is still the page
      // shown.
      Settle();
      QVERIFY(chats.PageShown());

      // Games: on demand; a double-click observes.
      lobby.Pages().setCurrentIndex(1);
      // Games are listed only after Refresh. The console gets just one summary line instead of the
      // server's listing.
      lobby.RefreshGames().click();
      QVERIFY(Received("games"));
      QVERIFY(RunUntil([&] { return lobby.GameTable().model()->rowCount() == 3; }));
      QCOMPARE(lobby.GamesNote().text(), QString("3 games"));
      QVERIFY(RunUntil([&] { return ConsoleHas("-- 3 games listed in the Lobby"); }));
      QVERIFY2(!ConsoleHas("Pachy") && !ConsoleHas("games displayed"),
               "the lobby's own listing stays out of the console");
      QVERIFY(DoubleClickRow(lobby.GameTable(), "31"));
      QVERIFY(Received("observe 31"));

      // Players: computers marked; a double-click fingers.
      lobby.Pages().setCurrentIndex(2);
      lobby.RefreshPlayers().click();
      QVERIFY(Received("who"));
      QAbstractItemModel *players = lobby.PlayerTable().model();
      QVERIFY(RunUntil([&] { return players->rowCount() == 4; }));
      QVERIFY(RunUntil([&] { return ConsoleHas("-- 4 players listed in the Lobby"); }));
      QVERIFY(!ConsoleHas("littledul") && !ConsoleHas("players displayed"));
      for (int row = 0; row < players->rowCount(); ++row) {
        const QModelIndex name = players->index(row, 0);
        // Only BigMomma, the computer, has a foreground colour, and that colour is ColComputer.
        const bool computer = name.data().toString() == "BigMomma";
        QCOMPARE(name.data(Qt::ForegroundRole).isValid(), computer);
        if (computer)
          QCOMPARE(name.data(Qt::ForegroundRole).value<QColor>(), ColComputer);
      }
      QVERIFY(DoubleClickRow(lobby.PlayerTable(), "littledul"));
      QVERIFY(Received("finger littledul"));

      // Typed by the user, the listings show in full as always.
      Type(form.Console().Input(), "games");
      // When the user types the same commands, the console shows the server's full listings.
      Type(form.Console().Input(), "who");
      QVERIFY(RunUntil([&] { return ConsoleHas("players displayed"); }));
      for (const char *shown : {"Pachy", "games displayed", "littledul"})
        QVERIFY2(ConsoleHas(shown), shown);
      // The form goes before the next round replaces Server.
      Form.reset();
    }
  }

  void SeekAndMatchFromTheGameMenuSendTheirCommands() {
    TMainForm &form = Make();
    // Seek stays disabled until the user has logged in.
    QVERIFY(!MenuItem(form, "S&eek...")->isEnabled());
    LogIn();
    struct TCase {
      const char *Item, *Handle, *Minutes, *Increment;
      bool Unrated;
      const char *Colour;
      bool Formula, Manual;
      const char *Sent;
    };
    // Empty minutes and increment fall back to 2 and 1, and a handle with spaces is trimmed.
    const TCase cases[] = {
        {"S&eek...", "", "5", "3", false, "Either", false, false, "seek 5 3 r"},
        {"S&eek...", "", "15", "0", true, "White", true, true, "seek 15 0 u white manual formula"},
        {"S&eek...", "", "", "", false, "Black", true, false, "seek 2 1 r black formula"},
        {"&Match...", "Anna", "3", "2", true, "Black", false, false, "match Anna 3 2 u black"},
        {"&Match...", " Bob ", "1", "0", false, "Either", false, false, "match Bob 1 0 r"},
    };
    for (const TCase &c : cases) {
      AnswerDialog(
          [&c](QWidget *dialog) {
            if (auto *handle = dialog->findChild<QLineEdit *>("handle"))
              handle->setText(c.Handle);
            // In both dialogs, the last two line edits are the minutes and the increment, in that
            // order.
            const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
            edits[edits.size() - 2]->setText(c.Minutes);
            edits[edits.size() - 1]->setText(c.Increment);
            for (QCheckBox *check : dialog->findChildren<QCheckBox *>()) {
              const QString name = check->objectName();
              // Any checkbox not named formula or manual is treated as the rated box.
              const bool wanted = name == "formula"  ? c.Formula
                                  : name == "manual" ? c.Manual
                                                     : !c.Unrated;
              check->setChecked(wanted);
            }
            dialog->findChild<QComboBox *>("colour")->setCurrentText(c.Colour);
          },
          c.Item[0] == 'S' ? "Seek" : "OK");
      MenuItem(form, c.Item)->trigger();
      QVERIFY2(Received(c.Sent), c.Sent);
    }
    // A cancelled dialog and a match without a handle send nothing.
    AnswerDialog([](QWidget *) {}, "Cancel");
    MenuItem(form, "S&eek...")->trigger();
    AnswerDialog([](QWidget *) {}, "OK");
    MenuItem(form, "&Match...")->trigger();
    MenuItem(form, "Remove my see&ks")->trigger();
    QVERIFY(Received("unseek"));
    // A match without a handle sends neither "match  " nor a match with the default numbers. Only
    // the three seek cases send seeks: the cancelled dialog adds none, and unseek does not start
    // with "seek ".
    QVERIFY(NeverReceived("match  ") && NeverReceived("match 2"));
    int seeks = 0;
    for (const auto &line : Server->Received())
      seeks += line.Text.rfind("seek ", 0) == 0;
    QCOMPARE(seeks, 3);
  }

  void SavingAGameReplacesAppendsAndReportsAFolderThatIsMissing() {
    TMainForm &form = Make();
    LogIn();
    Send({OpeningBoards(8, vwObserver)[2].ToLine()});
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() == 1; }));
    // The suggested file name is built from the players as Anna-Bob.pgn.
    const QString path = Folder.filePath("saved.pgn");
    QFile::remove(path);
    QString suggested;
    form.AskPgnFile = [&](const QString &name) {
      suggested = name;
      return path;
    };
    // mode chooses between replacing and appending; nullopt stands for a cancelled choice, which
    // leaves the existing empty file untouched.
    std::optional<TSaveMode> mode = TSaveMode::Replace;
    form.AskPgnSaveMode = [&](const QString &) { return mode; };

    MenuItem(form, "&Save PGN...")->trigger();
    QCOMPARE(suggested, QString("Anna-Bob.pgn"));
    QCOMPARE(ReadAll(path).count("[Event "), 1);
    QCOMPARE(form.StatusLine().StatusText, QString("Saved in saved.pgn"));
    mode = TSaveMode::Append;
    MenuItem(form, "&Save PGN...")->trigger();
    QCOMPARE(ReadAll(path).count("[Event "), 2);
    mode = TSaveMode::Replace;
    MenuItem(form, "&Save PGN...")->trigger();
    QCOMPARE(ReadAll(path).count("[Event "), 1);
    mode = std::nullopt;
    QFile::remove(path);
    QFile(path).open(QIODevice::WriteOnly);
    MenuItem(form, "&Save PGN...")->trigger();
    QCOMPARE(ReadAll(path), QString());

    // A missing folder gives one error naming the path and an alert, and the tab stays open.
    form.AskPgnFile = [&](const QString &) { return Folder.filePath("missing/saved.pgn"); };
    MenuItem(form, "&Save PGN...")->trigger();
    QCOMPARE(Errors.size(), 1);
    QVERIFY2(Errors[0].contains("missing/saved.pgn"), qPrintable(Errors[0]));
    QVERIFY(form.StatusLine().StatusAlert);
    QCOMPARE(form.GameTabs().Count(), 1);
  }

  void AnUnwritablePgnFileIsAnAlertAndTheGameStays() {
    TMainForm &form = Make();
    // The automatic PGN path is in a folder that does not exist, so the game's end brings an alert
    // starting "Cannot write ", and its tab stays open.
    form.Core.Settings.PgnPath = Folder.filePath("missing/games.pgn").toStdString();
    LogIn();
    const auto boards = OpeningBoards(44, vwWhitePlayer, "GuestQBCD", "Bob");
    Send(MatchStart(boards[0], "1500", "1612"));
    Send({"{Game 44 (GuestQBCD vs. Bob) Bob resigns} 1-0"});
    QVERIFY(RunUntil([&] { return form.GameTabs().Count() > 0 && form.GameTabs().At(0)->Ended; }));
    QVERIFY(form.StatusLine().StatusAlert);
    QVERIFY(form.StatusLine().StatusText.startsWith("Cannot write "));
    QCOMPARE(form.GameTabs().Count(), 1);
    // Closed, it leaves the idle board headed by the handle and the rating.
    MenuItem(form, "&Close tab")->trigger();
    QCOMPARE(form.ShownModel(), &form.Core.IdleModel);
    // The headline takes the user's rating from this game's MatchStart.
    QCOMPARE(form.Core.IdleModel.Headline, std::string("GuestQBCD (1500)"));
  }

  void AConsoleFloodStaysBoundedAndAReaderStaysPut() {
    TMainForm &form = Make();
    LogIn();
    std::vector<std::string> lines;
    // 10000 lines arrive in one block. Because done is asked more than once, they did not all show
    // in the first round. Both the console widget and the session's lines stay within their
    // limits, and the view ends at the bottom.
    for (int i = 0; i < 10000; ++i)
      lines.push_back("flood line " + std::to_string(i));
    int ticksDuringFlood = 0;
    Send(lines);
    QVERIFY(RunUntil([&] {
      ++ticksDuringFlood;
      return form.Console().Text()->toPlainText().endsWith("flood line 9999");
    }));
    QVERIFY(ticksDuringFlood > 1);
    QVERIFY(form.Console().Text()->document()->blockCount() <= MaxBoxLines);
    QVERIFY(form.Core.Session.Console().Lines.size() <= TIcsSession::MaxChatLines);
    QScrollBar *bar = form.Console().Text()->verticalScrollBar();
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled back, the reader keeps the same lines in view.
    bar->setValue(bar->maximum() / 2);
    // With the view halfway up, the line at the top must stay the same when more lines arrive.
    const QString before = form.Console().Text()->cursorForPosition(QPoint(2, 2)).block().text();
    Send({"one more", "and another"});
    QVERIFY(RunUntil([&] { return form.Console().Text()->toPlainText().endsWith("and another"); }));
    QCOMPARE(form.Console().Text()->cursorForPosition(QPoint(2, 2)).block().text(), before);
  }

  void BadServerTextIsShownAndNothingBreaks() {
    TMainForm &form = Make();
    LogIn();
    const std::string huge(1 << 20, 'x');
    // A one-MiB line, bell and escape characters, Hebrew, Chinese followed by invalid bytes, and a
    // control character inside a tell. Control characters are shown as the Unicode control
    // pictures U+2400 plus their code, and the text around them is kept.
    Send({huge, "bell\x07 and \x1b[31m escape", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d rtl",
          "\xe4\xbd\xa0\xe5\xa5\xbd \xff\xfe broken",
          "Bo\x01"
          "b tells you: odd"});
    QVERIFY(RunUntil([&] { return form.Console().Text()->toPlainText().contains("odd"); }));
    const QString console = form.Console().Text()->toPlainText();
    QVERIFY(console.contains(QString::fromUtf8("Bo\u2401b tells you: odd")));
    QVERIFY(console.contains(QString::fromUtf8("bell\u2407 and \u241b[31m escape")));
    QVERIFY(console.contains(QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd rtl")));
    QVERIFY(console.contains(QString::fromUtf8("\u4f60\u597d")));
    // The console holds under 100000 characters, while the session keeps the full one-MiB line.
    QVERIFY(console.size() < 100000);
    // The console shows a cut line; the session keeps what arrived.
    size_t longest = 0;
    for (const TChatLine &line : form.Core.Session.Console().Lines)
      longest = std::max(longest, line.Text.size());
    QCOMPARE(longest, huge.size());
    form.ChatTabs().View()->resize(300, 200);
    // The chat view still renders after a resize.
    QVERIFY(!form.ChatTabs().View()->RenderBuffer().isNull());
  }
};

QTEST_MAIN(TTabsTest)
#include "tabs_test.moc"
