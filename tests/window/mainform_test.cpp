// The main window as it is created, as its menus follow the session, as it
// closes, and as its tick fills the status line.

#include "app/mainform.h"
#include "app/splitterbar.h"
#include "app/tabcontrol.h"
#include "app/tickdriver.h"
#include "base/clock.h"
#include "services/inifile.h"
#include "views/statusview.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

std::string ReadKey(const QString &iniPath, const char *section, const char *key) {
  TIniDoc doc;
  if (!LoadIniFile(iniPath.toStdString(), doc))
    return "(unreadable)";
  return doc.Get(section, key);
}

// Counts the paints of one widget.
class TPaintCounter : public QObject {
public:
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

void ShowInTab(TMainForm &form, TIcsGame &game) {
  form.GameTabList.push_back(&game);
  form.tabGames->Tabs->addTab(QString::number(game.GameNo));
  form.tabGames->Tabs->setCurrentIndex(int(form.GameTabList.size()) - 1);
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

private slots:
  void init() {
    IniPath = Folder.filePath("ostrel_ics.ini");
    QFile::remove(IniPath);
    Questions.clear();
    Answer = false;
  }
  void cleanup() { Form.reset(); }

  void FirstStartShowsCaptionShoutsAndTheConnectHint() {
    TMainForm &form = Make();
    QCOMPARE(form.windowTitle(), QString("Ostrel ICS 2.0.19 - offline"));
    const std::string host = ReadKey(IniPath, "Server", "Host");
    QVERIFY(!host.empty());
    QCOMPARE(form.StatusView->StatusText,
             QString::fromStdString("F2 connects to " + host + ". F1 shows the keys."));
    QVERIFY(!form.StatusView->StatusAlert);
    QCOMPARE(form.StatusView->RightText, QString("offline"));
    QCOMPARE(form.tabChats->Tabs->count(), 1);
    QCOMPARE(form.tabChats->Tabs->tabText(0), QString("Shouts"));
    QCOMPARE(form.ChatTabList.size(), size_t(1));
    QCOMPARE(form.ChatTabList[0]->Key, std::string("shout"));
    QVERIFY(form.Timer->Enabled());
    QVERIFY(form.minimumWidth() == 800 && form.minimumHeight() == 560);
  }

  void MenusAndShortcutsAreThoseOfTheTable() {
    TMainForm &form = Make();
    struct TRow {
      QAction *Item;
      const char *Caption;
      QKeySequence Shortcut;
      const char *Hint;
    };
    const TRow rows[] = {
        {form.miConnect, "&Connect", Qt::Key_F2, "Connect and log in to the server"},
        {form.miDisconnect, "&Disconnect", Qt::CTRL | Qt::Key_F2,
         "Log out and close the connection"},
        {form.miExit, "E&xit", Qt::ALT | Qt::Key_X, "Close the program"},
        {form.miDraw, "Offer or accept a &draw", {}, "Send \"draw\" in your game"},
        {form.miResign, "&Resign", Qt::Key_F9, "Resign your game"},
        {form.miSavePGN, "&Save PGN...", Qt::Key_F5, "Save the game of the tab"},
        {form.miClose, "&Close tab", Qt::CTRL | Qt::Key_W,
         "Stop observing, or forget an ended game"},
        {form.miFlip, "&Flip board", Qt::Key_F3, "Turn the board around"},
        {form.miKeys, "&Keys", Qt::Key_F1, "Keys and commands"},
        {form.miAbout, "&About Ostrel ICS...", {}, "Version and credits"},
    };
    for (const TRow &row : rows) {
      QCOMPARE(row.Item->text(), QString(row.Caption));
      QCOMPARE(row.Item->shortcut(), row.Shortcut);
      QCOMPARE(row.Item->statusTip(), QString(row.Hint));
    }
    QVERIFY(form.miSep1->isSeparator() && form.miSep4->isSeparator());
  }

  void StopAfterThisGameIsOfferedWhileTheEngineAccountPlays() {
    TMainForm &form = Make();
    QAction *stop = nullptr;
    for (QAction *item : form.miEngine->actions())
      if (item->text() == "S&top after this game")
        stop = item;
    QVERIFY(stop);
    emit form.miEngine->aboutToShow();
    QVERIFY(!stop->isEnabled());
    form.Core.Bot.Active = true;
    emit form.miEngine->aboutToShow();
    QVERIFY(stop->isEnabled());
    stop->trigger();
    QVERIFY(form.Core.Bot.StoppingAfterGame());
    QCOMPARE(form.StatusView->StatusText, QString("The engine stops after this game"));
    emit form.miEngine->aboutToShow();
    QVERIFY(!stop->isEnabled());
    form.Core.Bot.Active = false;
  }

  // Closing during the engine's game: No keeps the window as it is, "After
  // the game" keeps it until the game is over and lets the engine take no
  // new one.
  void ClosingDuringTheEnginesGameCanWaitForItsEnd() {
    for (const int answer : {0, 2}) {
      TMainForm &form = Make();
      form.show();
      TIcsGame &game = form.Core.Session.GetGame(7);
      game.Relation = 1;
      form.Core.Bot.Active = true;
      int asked = 0;
      form.AskCloseDuringGame = [&](const QString &, const QString &) {
        ++asked;
        return answer;
      };
      QVERIFY(!form.close());
      QCOMPARE(asked, 1);
      QVERIFY(form.isVisible());
      QCOMPARE(form.Core.Bot.StoppingAfterGame(), answer == 2);
      game.Ended = true;
      form.OnGameEnded(game);
      if (answer == 2)
        QTRY_VERIFY(!form.isVisible());
      else
        QVERIFY(form.isVisible());
      QVERIFY(Questions.isEmpty());
      form.Core.Bot.Active = false;
    }
  }

  void MenusFollowTheSessionAndTheShownGame_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("reconnectPending");
    QTest::addColumn<int>("shownGame");   // 0 none, 1 the user's running game, 2 observed
    QTest::addColumn<QString>("enabled"); // Connect Guest Disconnect Draw Abort Resign Close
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
    if (shownGame > 0)
      ShowInTab(form, AddGame(form, 7, shownGame == 1));
    form.Core.Session.State = TSessionState(state);
    form.Core.Session.ReconnectAt = reconnectPending ? TickMs() + 5000 : 0;
    form.UpdateMenus();
    const QAction *items[] = {form.miConnect, form.miConnectGuest, form.miDisconnect, form.miDraw,
                              form.miAbort,   form.miResign,       form.miClose};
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
    QCOMPARE(Questions[0], QString("A game of yours is being played: the server will adjourn it "
                                   "(it goes on when both of you are back).\nClose anyway?"));
    QVERIFY(form.isVisible());
    QVERIFY(form.Timer->Enabled());
    QVERIFY(ReadKey(IniPath, "Window", "Width").empty());
    Answer = true;
    QVERIFY(form.close());
    QVERIFY(!form.Timer->Enabled());
    QVERIFY(!ReadKey(IniPath, "Window", "Width").empty());
  }

  void ClosingWithObservedGamesOnlyAsksNothing() {
    TMainForm &form = Make();
    form.show();
    AddGame(form, 3, false);
    TIcsGame &ended = AddGame(form, 4, true);
    ended.Ended = true;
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
    QVERIFY(Questions[0].startsWith("error: The window's settings were not saved"));
    QVERIFY(!form.Timer->Enabled());
  }

  void TheTickShowsTheStatusLineOnlyWhenItChanges() {
    TManualClock clock;
    TScopedClock scoped(clock);
    TMainForm &form = Make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Timer->SetEnabled(false);
    TPaintCounter counter(form.StatusView);
    clock.Advance(50);
    form.Tick();
    QCoreApplication::processEvents();
    QCOMPARE(form.StatusView->RightText, QString("offline"));
    const int before = counter.Paints;
    for (int i = 0; i < 4; ++i) {
      clock.Advance(50);
      form.Tick();
      QCoreApplication::processEvents();
    }
    QCOMPARE(counter.Paints, before);

    form.Core.Session.ReconnectAt = TickMs() + 5000;
    clock.Advance(49);
    form.Tick();
    QCOMPARE(form.StatusView->RightText, QString("offline"));
    clock.Advance(1);
    form.Tick();
    QCoreApplication::processEvents();
    QCOMPARE(form.StatusView->RightText, QString("offline, connecting again soon"));
    QVERIFY(counter.Paints > before);
  }

  void StateChangesSetTheCaption() {
    TMainForm &form = Make();
    form.Core.Session.Address.Host = "chess.example";
    form.Core.Session.SetState(ssConnecting);
    QCOMPARE(form.windowTitle(), QString("Ostrel ICS 2.0.19 - connecting to chess.example"));
    QVERIFY(!form.miConnect->isEnabled());
    QCOMPARE(form.StatusView->RightText, QString("connecting to chess.example"));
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
      QVERIFY2(form.StatusView->StatusText == step.Message, step.Name);
      QVERIFY2(form.StatusView->StatusAlert == step.Alert, step.Name);
    }
  }

  void HintsGoToTheStatusLineOnly() {
    TMainForm &form = Make();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseMove(form.ChatSplit);
    QCOMPARE(form.StatusView->HintText, QString("Drag to give more or less room to the chats"));
    QTest::mouseMove(form.ConsoleSplit);
    QCOMPARE(form.StatusView->HintText, QString("Drag to give more or less room to the console"));
    QTest::mouseMove(form.pnlStatus);
    QVERIFY(form.StatusView->HintText.isEmpty());
    QVERIFY(form.lblFen->toolTip().isEmpty() && form.edtConsole->toolTip().isEmpty());
    QVERIFY(!form.edtConsole->statusTip().isEmpty());
  }
};

QTEST_MAIN(TMainFormTest)
#include "mainform_test.moc"
