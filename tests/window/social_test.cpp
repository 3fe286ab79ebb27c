// The window's social side against the fake server: the bar over the board
// that answers challenges and offers (and shows what the engine's rules
// answered), names in a chat tab that open the player menu or a tell, and
// the time before each chat line.

#include "app/chattabs.h"
#include "app/consolepane.h"
#include "app/mainform.h"
#include "app/offerbar.h"
#include "base/clock.h"
#include "base/wallclock.h"
#include "activeengine.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "formprobe.h"
#include "views/assets.h"
#include "views/chatview.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace fakefics;

class TSocialTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  std::unique_ptr<TFakeFicsServer> Server;
  std::unique_ptr<TMainForm> Form;

  // Builds the window against the fake server and shows it, because the visibility checks need a
  // shown window. Logging in is left to each test.
  TMainForm &Make() {
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    Form->Core.Session().Address.Host = "127.0.0.1";
    Form->Core.Session().Address.Port = Server->Port();
    Form->resize(1000, 700);
    Form->show();
    return *Form;
  }

  bool RunUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more round of events after success, so widgets changed by the last step are up to date
    // before the caller inspects them.
    QCoreApplication::processEvents();
    return true;
  }

  // Waits until some line the server received equals text exactly.
  bool Received(const std::string &text) {
    return RunUntil([&] {
      for (const auto &line : Server->Received())
        if (line.Text == text)
          return true;
      return false;
    });
  }

  void LogInAsGuest() {
    Server->ScriptLogin("GuestQBCD", "");
    // An empty login with Guest set matches the guest handle the server is scripted for.
    Form->Core.Session().Address.Login.clear();
    Form->Core.Session().Guest = true;
    Form->Core.Session().ConnectNow();
    QVERIFY(RunUntil([&] { return Form->Core.Session().State == ssOnline; }));
    // Waiting for the interface line means login has finished before the test sends anything.
    QVERIFY(Received("set interface Ostrel ICS"));
  }

  void Send(const std::vector<std::string> &lines) { QVERIFY(SendBlock(*Server, lines)); }

  TOfferBar &Bar() { return Form->OfferBar(); }

  // Paints the chat view so its words have their places.
  TChatView &PaintedChat() {
    // View is the current tab's view. Repainting lays out its words so WordRect and HandleAt have
    // positions, which is why it is called again after each change.
    TChatView &view = *Form->ChatTabs().View();
    view.repaint();
    return view;
  }

private slots:
  void initTestCase() {
    std::string error;
    QVERIFY2(LoadAssets(error), error.c_str());
  }
  void init() {
    // Each test starts from default settings. Each test builds its own form through Make, so
    // clocks and scripts can be set first.
    QFile::remove(Folder.filePath("ostrel_ics.ini"));
    Server = std::make_unique<TFakeFicsServer>();
  }
  void cleanup() {
    Form.reset();
    Server.reset();
  }

  void ChallengesAndOffersWaitInTheBarAndItsButtonsAnswerTheOldest() {
    TMainForm &form = Make();
    LogInAsGuest();
    QVERIFY(!Bar().isVisible());
    Send({"Challenge: Bob (1720) GuestQBCD (----) rated blitz 5 0.",
          "Challenge: Carl ( 958) GuestQBCD (----) unrated crazyhouse 3 12.",
          "Challenge: Dora (1600) GuestQBCD (----) unrated lightning 1 0.",
          "Eve offers you a draw."});
    // Three challenges plus the draw offer.
    QVERIFY(RunUntil([&] { return form.Core.Offers().Waiting().size() == 4; }));
    QVERIFY(Bar().isVisible());
    // The bar shows the oldest entry and counts the others. A padded rating such as "( 958)" is
    // shown as "(958)".
    QCOMPARE(Bar().Text(), QString("Bob (1720) challenges you: 5 0 rated blitz  (3 more waiting)"));
    // The bar lies over the board's top edge, across the board.
    QCOMPARE(Bar().geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(Bar().width(), Bar().parentWidget()->width());

    // Accept answers the oldest, Bob, and the bar moves on to Carl with two more waiting.
    QTest::mouseClick(Bar().AcceptButton(), Qt::LeftButton);
    QVERIFY(Received("accept Bob"));
    QCOMPARE(Bar().Text(),
             QString("Carl (958) challenges you: 3 12 unrated crazyhouse  (2 more waiting)"));
    // A challenge taken back leaves the queue without an answer.
    Send({"Carl withdraws the match offer."});
    // The withdrawn challenge drops out with no decline sent, leaving Dora next.
    QVERIFY(RunUntil([&] { return Bar().Text().startsWith("Dora"); }));
    QTest::mouseClick(Bar().DeclineButton(), Qt::LeftButton);
    QVERIFY(Received("decline Dora"));
    // With nothing else waiting, the "more waiting" suffix is gone.
    QCOMPARE(Bar().Text(), QString("Eve offers a draw"));
    QTest::mouseClick(Bar().AcceptButton(), Qt::LeftButton);
    QVERIFY(Received("accept draw"));
    // An empty queue hides the bar.
    QVERIFY(!Bar().isVisible());

    // Going offline forgets what waited.
    Send({"Fred would like to abort the game; type \"abort\" to accept."});
    QVERIFY(RunUntil([&] { return Bar().isVisible(); }));
    form.Core.Session().Disconnect();
    QVERIFY(RunUntil([&] { return !Bar().isVisible(); }));
  }

  void TheEnginesAnswerShowsInTheBarForAFewSeconds() {
    TMainForm &form = Make();
    ScriptTheEngine(form.Core.Bot());
    form.Core.SetEngineAccount(true);
    ChangeBotSettings(form.Core.Bot(), [&](TBotSettings &settings) {
      settings.EnginePath = Folder.filePath("ostrel_ics.ini").toStdString();
      // With unrated games refused, the engine's rules decline Carl's unrated challenge below.
      settings.AcceptUnrated = false;
    });
    Server->ScriptLogin("OstrelBot", "secret");
    form.Core.Session().Address.Login = "OstrelBot";
    form.Core.Session().Address.Password = "secret";
    form.Core.Session().ConnectNow();
    QVERIFY(RunUntil([&] { return form.Core.Bot().Active(); }));

    Send({"Challenge: Carl (1600) OstrelBot (1500) unrated blitz 5 0."});
    QVERIFY(Received("decline Carl"));
    QVERIFY(RunUntil([&] { return Bar().isVisible(); }));
    QVERIFY2(Bar().Text().startsWith("Engine: Declined the challenge of Carl: "),
             qPrintable(Bar().Text()));
    // The engine's note has no buttons, and the declined challenge is not left in the queue.
    QVERIFY(!Bar().AcceptButton()->isVisible() && !Bar().DeclineButton()->isVisible());
    QVERIFY(form.Core.Offers().Waiting().empty());

    // The note leaves on the program's clock, which the loop wakes for.
    const int64_t due = form.Core.Offers().NextDeadlineMs();
    QVERIFY(form.Core.WakeSet().DeadlineMs <= due);
    // The manual clock starts at the current tick, and the scoped clock replaces the program clock
    // for the rest of this test.
    TManualClock clock(TickMs());
    TScopedClock scoped(clock);
    clock.Set(due - 1);
    form.Tick();
    QVERIFY(Bar().isVisible());
    // The note stays visible one millisecond before its deadline and is gone exactly at it.
    clock.Set(due);
    form.Tick();
    QVERIFY(!Bar().isVisible());
  }

  void ANameInAChatTabOpensThePlayerMenuAndADoubleClickATell() {
    TMainForm &form = Make();
    LogInAsGuest();
    Send({"Bob tells you: ask Carl(1600) about it"});
    // The tell opens a second tab and makes it current.
    QVERIFY(RunUntil([&] { return form.ChatTabs().Count() == 2; }));
    TChatView &view = PaintedChat();

    const QRect carl = view.WordRect("Carl(1600)");
    QVERIFY(!carl.isEmpty());
    // The rating suffix is stripped to give the handle "Carl", while a plain word such as "it"
    // gives an empty string.
    QCOMPARE(view.HandleAt(carl.center()), std::string("Carl"));
    QCOMPARE(view.HandleAt(view.WordRect("it").center()), std::string());
    // Sends a mouse context-menu event at the word's centre, with matching local and global
    // positions.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, carl.center(),
                                view.mapToGlobal(carl.center()));
    QCoreApplication::sendEvent(&view, &menuEvent);
    QMenu *menu = form.Console().PlayerMenu();
    QVERIFY(RunUntil([&] { return menu->isVisible(); }));
    QAction *finger = MenuItem(*menu, "&Finger");
    // The item just before Finger carries the handle, which shows whom the menu is about.
    QCOMPARE(menu->actions()[menu->actions().indexOf(finger) - 1]->text(), QString("Carl"));
    QVERIFY(finger->isEnabled());
    finger->trigger();
    // Hidden so that the check on a non-handle word starts with the menu closed.
    menu->hide();
    QVERIFY(Received("finger Carl"));

    // Nothing opens on a word that is no handle.
    QContextMenuEvent blank(QContextMenuEvent::Mouse, view.WordRect("it").center(),
                            view.mapToGlobal(view.WordRect("it").center()));
    QCoreApplication::sendEvent(&view, &blank);
    QCoreApplication::processEvents();
    QVERIFY(!menu->isVisible());

    QTest::mouseDClick(&view, Qt::LeftButton, {}, PaintedChat().WordRect("Carl(1600)").center());
    // A double-click on a handle makes current a tell tab keyed by the lower-case handle and
    // titled with the handle as written.
    QCOMPARE(form.ChatTabs().Current()->Key, std::string("tell:carl"));
    QCOMPARE(form.ChatTabs().Current()->Title, std::string("Carl"));
  }

  void EachChatLineShowsTheTimeItCameUnlessSwitchedOff() {
    // A fixed wall clock gives the line a known time. It is reset once the tab exists, so later
    // lines use the real clock.
    SetWallClock([] { return int64_t(1'800'000'000'000); });
    TMainForm &form = Make();
    LogInAsGuest();
    Send({"Bob tells you: hello there"});
    QVERIFY(RunUntil([&] { return form.ChatTabs().Count() == 2; }));
    SetWallClock(nullptr);
    QCOMPARE(form.ChatTabs().Current()->Lines.back().WallMs, int64_t(1'800'000'000'000));
    // The time zone is UTC in this test.
    QCOMPARE(ChatTimeText(1'800'000'000'000), QString("08:00"));

    const int withTime = PaintedChat().WordRect("hello").x();
    TBoardSettings boardSettings = form.Core.Settings().Board;
    boardSettings.ChatTimes = false;
    form.Core.SetBoardSettings(boardSettings);
    // The new setting reaches the chat view only after the appearance is applied.
    form.ApplyAppearance();
    const int without = PaintedChat().WordRect("hello").x();
    // Without the time prefix, the word moves left by more than 20 pixels.
    QVERIFY2(withTime > without + 20, qPrintable(QString("%1 %2").arg(withTime).arg(without)));
    // A further repaint leaves the word where it was, so the new layout is stable.
    QCOMPARE(PaintedChat().WordRect("hello").x(), without);
  }
};

QTEST_MAIN(TSocialTest)
#include "social_test.moc"
