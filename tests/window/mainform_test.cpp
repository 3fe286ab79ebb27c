// The main window as it is created, as its menus follow the session, as it
// closes, and as its tick fills the status line.

#include "activeengine.h"
#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/tabcontrol.h"
#include "app/tickdriver.h"
#include "base/clock.h"
#include "formprobe.h"
#include "services/inifile.h"
#include "views/assets.h"
#include "views/statusview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSet>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

QMenu *EngineMenu(const QObject &form) {
  // Matches the title with its mnemonic ampersand; nullptr if no menu has it.
  for (QMenu *menu : form.findChildren<QMenu *>())
    if (menu->title() == "&Engine")
      return menu;
  return nullptr;
}

// Returns "(unreadable)" when the file cannot be loaded; the tests compare an absent key with an
// empty string.
std::string ReadKey(const QString &iniPath, const char *section, const char *key) {
  TIniDoc doc;
  if (!LoadIniFile(iniPath.toStdString(), doc))
    return "(unreadable)";
  return doc.Get(section, key);
}

// Counts the paints of one widget.
class TPaintCounter : public QObject {
public:
  // The filter only counts and returns false, so every paint still reaches the widget.
  explicit TPaintCounter(QWidget *widget) { widget->installEventFilter(this); }
  int Paints = 0;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++Paints;
    return false;
  }
};

// Makes the session's game gameNo one the user plays (or only observes).
TIcsGame &AddGame(TMainForm &form, int gameNo, bool mine) {
  TIcsGame &game = form.Core.Session.GetGame(gameNo);
  game.Relation = mine ? 1 : 0;
  return game;
}

// The core's notice of a changed game to the window, as a board line gives it.
void ShowInTab(TMainForm &form, TIcsGame &game) {
  form.Core.OnGameUpdate(game);
}

} // namespace

class TMainFormTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  QString IniPath;
  std::unique_ptr<TMainForm> Form;
  QStringList Questions;
  bool Answer = false;

  // Builds a new form, destroying any previous one. Questions are recorded and answered with
  // Answer. Errors land in the same list with an "error: " prefix, so one isEmpty shows that
  // nothing was asked or reported.
  TMainForm &Make() {
    Form = std::make_unique<TMainForm>(IniPath.toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->AskQuestion = [this](const QString &, const QString &text) {
      Questions << text;
      return Answer;
    };
    Form->ReportError = [this](const QString &text) { Questions << "error: " + text; };
    return *Form;
  }

  bool ActivateEngine(TMainForm &form) {
    return ActivateScriptedEngine(form.Core.Bot, QDir(Folder.path()));
  }

private slots:
  void initTestCase() {
    std::string error;
    // The assets are loaded once for all tests; on failure the loader's error text is printed.
    QVERIFY2(LoadAssets(error), error.c_str());
  }
  void init() {
    IniPath = Folder.filePath("ostrel_ics.ini");
    QFile::remove(IniPath);
    Questions.clear();
    // Each test starts with the answer No.
    Answer = false;
  }
  void cleanup() { Form.reset(); }

  void FirstStartShowsCaptionShoutsAndTheConnectHint() {
    TMainForm &form = Make();
    QCOMPARE(form.windowTitle(), QString("Ostrel ICS 2.0.19 - offline"));
    // init removed the settings file, so a non-empty host shows that the new form wrote a server
    // section, and the connect hint must name that host.
    const std::string host = ReadKey(IniPath, "Server", "Host");
    QVERIFY(!host.empty());
    QCOMPARE(form.StatusLine().StatusText,
             QString::fromStdString("F2 connects to " + host + ". F1 shows the keys."));
    QVERIFY(!form.StatusLine().StatusAlert);
    QCOMPARE(form.StatusLine().RightText, QString("offline"));
    QCOMPARE(form.ChatTabs().Control()->Tabs->count(), 2);
    QCOMPARE(form.ChatTabs().Control()->Tabs->tabText(0), QString("Shouts"));
    QCOMPARE(form.ChatTabs().Control()->Tabs->tabText(1), QString("Lobby"));
    QCOMPARE(form.ChatTabs().Count(), 1);
    QCOMPARE(form.ChatTabs().At(0)->Key, std::string("shout"));
    QVERIFY(form.TickDriver().Enabled());
    // The minimum is exactly 800x560, where the layout tests only require at least that.
    QVERIFY(form.minimumWidth() == 800 && form.minimumHeight() == 560);
  }

  // Alt and a letter reaches one item of a menu, and one menu of the bar.
  void EveryMenuHasUniqueMnemonics() {
    TMainForm &form = Make();
    // The first group is the menu bar's own items; one group follows for each menu.
    QList<QList<QAction *>> groups{form.menuBar()->actions()};
    for (QMenu *menu : form.menuBar()->findChildren<QMenu *>())
      groups << menu->actions();
    QVERIFY(groups.size() > 5);
    for (const QList<QAction *> &group : groups) {
      QSet<QChar> seen;
      for (const QAction *item : group) {
        // "&&" is a literal ampersand, not a mnemonic, so it is removed before searching. The
        // letter is lowered, so "&A" and "&a" clash.
        const QString text = QString(item->text()).replace("&&", "");
        const qsizetype at = text.indexOf('&');
        // Items with no mnemonic, or with an ampersand at the end, are skipped.
        if (at < 0 || at + 1 >= text.size())
          continue;
        const QChar letter = text[at + 1].toLower();
        QVERIFY2(!seen.contains(letter), qPrintable(item->text()));
        seen.insert(letter);
      }
    }
  }

  void MenusAndShortcutsAreThoseOfTheTable() {
    TMainForm &form = Make();
    struct TRow {
      QAction *Item;
      const char *Caption;
      QKeySequence Shortcut;
      const char *Hint;
    };
    auto item = [&form](const char *caption) { return MenuItem(form, caption); };
    // An empty {} shortcut means the item must have none.
    const TRow rows[] = {
        {item("&Connect"), "&Connect", Qt::Key_F2, "Connect and log in to the server"},
        {item("&Disconnect"), "&Disconnect", Qt::CTRL | Qt::Key_F2,
         "Log out and close the connection"},
        {item("E&xit"), "E&xit", Qt::ALT | Qt::Key_X, "Close the program"},
        {item("Offer or accept a &draw"),
         "Offer or accept a &draw",
         {},
         "Send \"draw\" in your game"},
        {item("&Resign"), "&Resign", Qt::Key_F9, "Resign your game"},
        {item("&Save PGN..."), "&Save PGN...", Qt::Key_F5, "Save the game of the tab"},
        {item("&Close tab"), "&Close tab", Qt::CTRL | Qt::Key_W,
         "Stop observing, or forget an ended game"},
        {item("S&tatistics..."),
         "S&tatistics...",
         {},
         "Your results per pool and your last games, from the game store"},
        {item("&Flip board"), "&Flip board", Qt::Key_F3, "Turn the board around"},
        {item("&Keys"), "&Keys", Qt::Key_F1, "Keys and commands"},
        {item("&About Ostrel ICS..."), "&About Ostrel ICS...", {}, "Version and credits"},
    };
    for (const TRow &row : rows) {
      QCOMPARE(row.Item->text(), QString(row.Caption));
      QCOMPARE(row.Item->shortcut(), row.Shortcut);
      QCOMPARE(row.Item->statusTip(), QString(row.Hint));
    }
  }

  void StopAfterThisGameIsOfferedWhileTheEngineAccountPlays() {
    TMainForm &form = Make();
    QAction *stop = MenuItem(form, "S&top after this game");
    QMenu *engineMenu = EngineMenu(form);
    QVERIFY(engineMenu);
    // The signal is emitted by hand so the enabled states are computed as they would be just
    // before the menu opens, without opening it.
    emit engineMenu->aboutToShow();
    QVERIFY(!stop->isEnabled());
    QVERIFY(ActivateEngine(form));
    emit engineMenu->aboutToShow();
    QVERIFY(stop->isEnabled());
    stop->trigger();
    QVERIFY(form.Core.Bot.StoppingAfterGame());
    QCOMPARE(form.StatusLine().StatusText, QString("The engine stops after this game"));
    emit engineMenu->aboutToShow();
    // Once the engine is stopping, the item is offered no more.
    QVERIFY(!stop->isEnabled());
    form.Core.Bot.Deactivate();
  }

  // Closing during the engine's game: No keeps the window as it is, "After
  // the game" keeps it until the game is over and lets the engine take no
  // new one.
  void ClosingDuringTheEnginesGameCanWaitForItsEnd() {
    // Two rounds, each with a new form: answer 0 keeps the window, and answer 2 waits for the
    // game's end.
    for (const int answer : {0, 2}) {
      TMainForm &form = Make();
      form.show();
      TIcsGame &game = form.Core.Session.GetGame(7);
      game.Relation = 1;
      QVERIFY(ActivateEngine(form));
      int asked = 0;
      form.AskCloseDuringGame = [&](const QString &, const QString &) {
        ++asked;
        return answer;
      };
      // In both rounds the first close is refused, after the question is asked once.
      QVERIFY(!form.close());
      QCOMPARE(asked, 1);
      QVERIFY(form.isVisible());
      QCOMPARE(form.Core.Bot.StoppingAfterGame(), answer == 2);
      game.Ended = true;
      form.Core.OnGameEnded(game);
      // With answer 2 the window must close of itself once the game ends, so the check waits for
      // it.
      if (answer == 2)
        QTRY_VERIFY(!form.isVisible());
      else
        QVERIFY(form.isVisible());
      // The engine's close question replaces the general one, so Questions must stay empty.
      QVERIFY(Questions.isEmpty());
      form.Core.Bot.Deactivate();
    }
  }

  void MenusFollowTheSessionAndTheShownGame_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("reconnectPending");
    QTest::addColumn<int>("shownGame");   // 0 none, 1 the user's running game, 2 observed
    QTest::addColumn<QString>("enabled"); // Connect Guest Disconnect Draw Abort Resign Close
    // One letter per item, in the order of the seventh column; a dot marks an item that is
    // disabled.
    QTest::newRow("offline") << int(ssOffline) << false << 0 << "CG.....";
    QTest::newRow("offline, reconnect pending") << int(ssOffline) << true << 0 << "CGD....";
    QTest::newRow("connecting") << int(ssConnecting) << false << 0 << "..D....";
    QTest::newRow("logging in") << int(ssLoggingIn) << false << 0 << "..D....";
    QTest::newRow("online") << int(ssOnline) << false << 0 << "..D....";
    QTest::newRow("online, my game") << int(ssOnline) << false << 1 << "..DDAR.";
    QTest::newRow("online, observed game") << int(ssOnline) << false << 2 << "..D...C";
    QTest::newRow("logging in, my game") << int(ssLoggingIn) << false << 1 << "..D....";
  }

  void MenusFollowTheSessionAndTheShownGame() {
    QFETCH(int, state);
    QFETCH(bool, reconnectPending);
    QFETCH(int, shownGame);
    QFETCH(QString, enabled);
    TMainForm &form = Make();
    // Game 7 is shown in a tab: the user's own running game for 1, an observed game for 2.
    if (shownGame > 0)
      ShowInTab(form, AddGame(form, 7, shownGame == 1));
    form.Core.Session.State = TSessionState(state);
    // 0 means no reconnect is pending. A time 5000 ms ahead marks one, and while offline that
    // enables Disconnect.
    form.Core.Session.ReconnectAt = reconnectPending ? TickMs() + 5000 : 0;
    form.UpdateMenus();
    const QAction *items[] = {
        MenuItem(form, "&Connect"),    MenuItem(form, "Connect as &guest"),
        MenuItem(form, "&Disconnect"), MenuItem(form, "Offer or accept a &draw"),
        MenuItem(form, "&Abort"),      MenuItem(form, "&Resign"),
        MenuItem(form, "&Close tab")};
    const char letters[] = "CGDDARC";
    QString actual;
    for (size_t i = 0; i < std::size(items); ++i)
      actual += items[i]->isEnabled() ? letters[i] : '.';
    QCOMPARE(actual, enabled);
  }

  void ClosingWithARunningGameAsksAndNoKeepsEverything() {
    TMainForm &form = Make();
    form.show();
    AddGame(form, 12, true);
    Answer = false;
    QVERIFY(!form.close());
    QCOMPARE(Questions.size(), 1);
    // No is the answer, so close returns false and the window stays shown with its tick running.
    QCOMPARE(Questions[0], QString("A game of yours is being played: the server will adjourn it "
                                   "(it goes on when both of you are back).\nClose anyway?"));
    QVERIFY(form.isVisible());
    QVERIFY(form.TickDriver().Enabled());
    // A refused close writes no settings; the Width key appears only after the close that goes
    // through.
    QVERIFY(ReadKey(IniPath, "Window", "Width").empty());
    Answer = true;
    QVERIFY(form.close());
    QVERIFY(!form.TickDriver().Enabled());
    QVERIFY(!ReadKey(IniPath, "Window", "Width").empty());
  }

  void ClosingWithObservedGamesOnlyAsksNothing() {
    TMainForm &form = Make();
    form.show();
    AddGame(form, 3, false);
    TIcsGame &ended = AddGame(form, 4, true);
    ended.Ended = true;
    // An observed game and an own game that has ended ask nothing.
    QVERIFY(form.close());
    QVERIFY(Questions.isEmpty());
  }

  void AWindowThatCannotWriteItsSettingsStillCloses() {
    TMainForm &form = Make();
    form.show();
    // A folder where the file should be: nothing can be written there.
    form.Core.IniPath = Folder.path().toStdString();
    QVERIFY(form.close());
    QCOMPARE(Questions.size(), 1);
    // The failure is reported, yet close still returns true and the tick is stopped.
    QVERIFY(Questions[0].startsWith("error: The window's settings were not saved"));
    QVERIFY(!form.TickDriver().Enabled());
  }

  void TheTickShowsTheStatusLineOnlyWhenItChanges() {
    TManualClock clock;
    TScopedClock scoped(clock);
    TMainForm &form = Make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The driver is disabled, so only the test's own Tick calls run, each at a time the manual
    // clock sets.
    form.TickDriver().SetEnabled(false);
    TPaintCounter counter(&form.StatusLine());
    clock.Advance(50);
    form.Tick();
    QCoreApplication::processEvents();
    QCOMPARE(form.StatusLine().RightText, QString("offline"));
    const int before = counter.Paints;
    for (int i = 0; i < 4; ++i) {
      clock.Advance(50);
      form.Tick();
      QCoreApplication::processEvents();
    }
    // Four ticks with an unchanged status line must cause no repaint.
    QCOMPARE(counter.Paints, before);

    form.Core.Session.ReconnectAt = TickMs() + 5000;
    clock.Advance(49);
    form.Tick();
    // 49 ms after the last tick the text must stay as it was; the tick at 50 ms must show the
    // pending reconnect.
    QCOMPARE(form.StatusLine().RightText, QString("offline"));
    clock.Advance(1);
    form.Tick();
    QCoreApplication::processEvents();
    QCOMPARE(form.StatusLine().RightText, QString("offline, connecting again soon"));
    QVERIFY(counter.Paints > before);
  }

  // The driver sleeps while no shown clock runs; a user's action that shows
  // a running clock wakes it for the next refresh.
  void ShowingARunningGameByHandWakesTheTickForItsClock() {
    TManualClock clock;
    TScopedClock scoped(clock);
    TMainForm &form = Make();
    form.show();
    TIcsGame &running = AddGame(form, 5, false);
    running.ClockRunning = true;
    ShowInTab(form, running);
    ShowInTab(form, AddGame(form, 6, false));
    QTabBar *tabs = form.GameTabs().Control()->Tabs;
    // Three ticks 50 ms apart, each followed by Rearm, so the armed deadline reflects the form's
    // latest wake request.
    auto settle = [&] {
      for (int i = 0; i < 3; ++i) {
        clock.Advance(50);
        form.Tick();
        form.TickDriver().Rearm();
      }
    };
    auto wokenForClock = [&] {
      const int64_t deadline = form.TickDriver().ArmedDeadline();
      // Woken means armed, since a negative deadline counts as not armed, and due within 50 ms of
      // now.
      return deadline >= 0 && deadline <= TickMs() + 50;
    };
    settle();
    QVERIFY(!wokenForClock());
    // Clicking the running game's tab must wake the driver at once, with no settle between.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QCOMPARE(form.GameTabs().Current(), &running);
    QVERIFY(wokenForClock());

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // With the clockless game shown, the driver must sleep again after settling.
    settle();
    QVERIFY(!wokenForClock());
    // Closing the shown tab uncovers the running game.
    form.GameTabs().CloseCurrent();
    QCOMPARE(form.GameTabs().Current(), &running);
    QVERIFY(wokenForClock());
  }

  // Our own Replace or Append question follows for a file that exists: the
  // save dialog must not ask first.
  void TheSaveDialogLeavesTheOverwriteQuestionToUs() {
    TMainForm &form = Make();
    form.show();
    ShowInTab(form, AddGame(form, 8, false));
    bool asked = false, confirms = true;
    // The zero-delay timer fires inside the dialog's modal loop, which trigger starts. It inspects
    // the dialog, then rejects it to end the loop. If the modal widget is no QFileDialog, asked
    // stays false and the test fails.
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      asked = dialog != nullptr;
      if (!dialog)
        return;
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      dialog->reject();
    });
    MenuItem(form, "&Save PGN...")->trigger();
    QVERIFY(asked);
    // The dialog must carry DontConfirmOverwrite.
    QVERIFY(!confirms);
  }

  void CopyingConsoleLinesGivesPlainLineBreaks() {
    TMainForm &form = Make();
    TIcsSession &session = form.Core.Session;
    for (const char *line : {"first line", "second line", "third"})
      session.AddLine(session.Console(), line);
    form.Console().Flush();
    form.Console().Text()->selectAll();
    form.Console().PreparePlayerMenu(QPoint(-1, -1));
    MenuItem(*form.Console().PlayerMenu(), "Co&py")->trigger();
    // The copy must hold plain newlines, not the paragraph separators that a QPlainTextEdit
    // selection uses.
    QCOMPARE(QApplication::clipboard()->text(), QString("first line\nsecond line\nthird"));
  }

  void TheStatusLineFitsItsNewFontAtOnce() {
    TMainForm &form = Make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *status = Region(form, "status");
    const int before = status->height();
    // Font family 1 first, then back to 0. Each time, the status region takes its preferred height
    // at once and stays at the bottom of the central widget.
    for (int family : {1, 0}) {
      form.Core.Settings.Board.FontFamily = family;
      form.ApplyAppearance();
      QCOMPARE(status->height(), form.StatusLine().PreferredHeight());
      QCOMPARE(status->geometry().bottom(), form.centralWidget()->height() - 1);
      QCOMPARE(form.StatusLine().height(), status->height());
      if (family == 1)
        QVERIFY2(status->height() != before, "the families should differ in height");
    }
  }

  void StateChangesSetTheCaption() {
    TMainForm &form = Make();
    form.Core.Session.Address.Host = "chess.example";
    // SetState alone must update the caption, the Connect item and the right text; no UpdateMenus
    // call is needed.
    form.Core.Session.SetState(ssConnecting);
    QCOMPARE(form.windowTitle(), QString("Ostrel ICS 2.0.19 - connecting to chess.example"));
    QVERIFY(!MenuItem(form, "&Connect")->isEnabled());
    QCOMPARE(form.StatusLine().RightText, QString("connecting to chess.example"));
  }

  void TheStatusMessageTellsTheStateTheSessionIsIn() {
    TMainForm &form = Make();
    TIcsSession &session = form.Core.Session;
    session.Address.Host = "chess.example";
    const QString refused = "error: cannot connect to chess.example:5000: Connection refused";
    struct TStep {
      const char *Name;
      std::function<void()> Act;
      QString Message;
      bool Alert;
    };
    // The steps run in order, each from the state the previous left. The refused connection's
    // alert stays after going offline, and the next attempt clears it.
    const TStep steps[] = {
        {"connecting", [&] { session.SetState(ssConnecting); }, "", false},
        {"online", [&] { session.SetState(ssOnline); }, "", false},
        {"offline again", [&] { session.SetState(ssOffline); },
         "F2 connects to chess.example. F1 shows the keys.", false},
        {"a refused connection",
         [&] {
           session.SetState(ssConnecting);
           session.OnAlert(refused.toStdString());
           session.SetState(ssOffline);
         },
         refused, true},
        {"the next attempt", [&] { session.SetState(ssConnecting); }, "", false},
    };
    for (const TStep &step : steps) {
      step.Act();
      QVERIFY2(form.StatusLine().StatusText == step.Message, step.Name);
      QVERIFY2(form.StatusLine().StatusAlert == step.Alert, step.Name);
    }
  }

  void HintsGoToTheStatusLineOnly() {
    TMainForm &form = Make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Hovering a splitter puts its hint in the status line, and moving onto the status line clears
    // it.
    QTest::mouseMove(Region(form, "chat split"));
    QCOMPARE(form.StatusLine().HintText, QString("Drag to give more or less room to the chats"));
    QTest::mouseMove(Region(form, "console split"));
    QCOMPARE(form.StatusLine().HintText, QString("Drag to give more or less room to the console"));
    QTest::mouseMove(Region(form, "status"));
    QVERIFY(form.StatusLine().HintText.isEmpty());
    QLineEdit *console = Region<QLineEdit>(form, "console input");
    // The FEN and the console input have no tooltips; the input's hint is a status tip, which goes
    // to the status line.
    QVERIFY(Region(form, "fen")->toolTip().isEmpty() && console->toolTip().isEmpty());
    QVERIFY(!console->statusTip().isEmpty());
  }
};

QTEST_MAIN(TMainFormTest)
#include "mainform_test.moc"
