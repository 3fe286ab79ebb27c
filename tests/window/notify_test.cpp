// Desktop notifications from the window, received by a fake notification
// service on the private session bus this test runs on: which events send
// one, what it says, and that an active window or a kind switched off sends
// none. Without the service the window goes on as before.

#include "app/desktopnotifier.h"
#include "app/mainform.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"
#include "views/assets.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace fakefics;

namespace {

// Records the summary and body of every Notify call. QtDBus may call it on
// its own thread.
class TFakeNotifications : public QDBusVirtualObject {
public:
  // Returns a copy taken under the lock, so the test thread can poll while QtDBus appends on its
  // own thread.
  QStringList Calls() const {
    std::lock_guard lock(Mutex);
    return Received;
  }
  // No introspection data is offered; the object answers only through handleMessage.
  QString introspect(const QString &) const override { return {}; }
  bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
    // A Notify call carries eight arguments: app name, replaced id, icon, summary, body, actions,
    // hints and timeout. Anything else returns false, so QtDBus treats the message as not handled
    // here.
    if (message.member() != "Notify" || message.arguments().size() != 8)
      return false;
    uint id = 0;
    {
      std::lock_guard lock(Mutex);
      Received << message.arguments()[3].toString() + " | " + message.arguments()[4].toString();
      // The id is the count after appending, so the first call gets 1 and each later call one
      // more.
      id = uint(Received.size());
    }
    // The reply is sent after the lock is released, so sending never happens while the list is
    // held.
    connection.send(message.createReply(QVariant::fromValue(id)));
    return true;
  }

private:
  // Mutable so that the const Calls can still lock it.
  mutable std::mutex Mutex;
  QStringList Received;
};

} // namespace

class TNotifyTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  std::unique_ptr<TFakeFicsServer> Server;
  std::unique_ptr<TMainForm> Form;
  // The service lives for the whole test run, but it is registered on the bus only during the
  // first test. The second test uses its count as a baseline.
  TFakeNotifications Service;
  // Read by the window-active hook installed in init, so a test can switch the window between
  // active and background.
  bool Active = false;

  // Polls done about every millisecond, pumping events and the form's Tick in between. It gives up
  // with false after 10 seconds, and needs Form to exist.
  bool RunUntil(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Lets whatever is on its way arrive.
  void Settle() {
    // A fixed 200 rounds, at least 200 ms, used before checking that something did not arrive.
    for (int i = 0; i < 200; ++i) {
      QCoreApplication::processEvents();
      Form->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // On failure QVERIFY returns only from this helper, but the failure is still recorded for the
  // test.
  void Send(const std::vector<std::string> &lines) { QVERIFY(SendBlock(*Server, lines)); }
  // Waits for the exact "summary | body" text recorded by the fake service.
  bool Notified(const QString &call) {
    return RunUntil([&] { return Service.Calls().contains(call); });
  }

private slots:
  void initTestCase() {
    std::string error;
    QVERIFY2(LoadAssets(error), error.c_str());
    // Every test needs the session bus; without it the run stops here.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
  }
  void init() {
    // Removing the settings file gives each test the default settings, which want every notice
    // kind.
    QFile::remove(Folder.filePath("ostrel_ics.ini"));
    Server = std::make_unique<TFakeFicsServer>();
    Form = std::make_unique<TMainForm>(Folder.filePath("ostrel_ics.ini").toStdString(),
                                       Folder.filePath("ostrel_ics").toStdString());
    // Replaces the window's own activity check with the Active flag.
    Form->Notifier().WindowActive = [this] { return Active; };
    Form->Core.Session().Address.Host = "127.0.0.1";
    Form->Core.Session().Address.Port = Server->Port();
    Form->Core.Session().Address.Login.clear();
    Form->resize(1000, 700);
    // The server expects the guest handle with an empty password, to match the cleared login and
    // Guest flag below.
    Server->ScriptLogin("GuestQBCD", "");
    Form->Core.Session().Guest = true;
    Form->Core.Session().ConnectNow();
    // Every test starts online.
    QVERIFY(RunUntil([&] { return Form->Core.Session().State == ssOnline; }));
  }
  void cleanup() {
    // The window goes first, while the server it talks to still exists.
    Form.reset();
    Server.reset();
  }

  void TellsChallengesAndTheUsersGamesNotifyInTheBackground() {
    // A second, named connection to the same session bus owns the fake service, so the window's
    // own connection sees it as another peer. The name is used again for disconnectFromBus.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake");
    QVERIFY(bus.registerVirtualObject("/org/freedesktop/Notifications", &Service));
    QVERIFY(bus.registerService(TDesktopNotifier::Service));
    Active = false;

    Send({"Bob tells you: is 1 < 2 & 3?"});
    // The teller becomes the summary, and the body has < and & escaped as entities.
    QVERIFY(Notified("Bob | Bob: is 1 &lt; 2 &amp; 3?"));
    Send({"Anna(50): channel news"});
    // A channel line shows the channel number as the summary.
    QVERIFY(Notified("ch 50 | Anna: channel news"));
    Send({"Challenge: Carl (1600) GuestQBCD (----) rated blitz 5 0."});
    // A challenge uses the program name as its summary, and its body puts the time control before
    // rated and the variant.
    QVERIFY(Notified("Ostrel ICS | Carl (1600) challenges you: 5 0 rated blitz"));

    const auto boards = OpeningBoards(40, vwWhitePlayer, "GuestQBCD", "Dora");
    Send(MatchStart(boards[0], "1500", "1612"));
    QVERIFY(Notified("Game started | GuestQBCD vs. Dora"));
    Send({"{Game 40 (GuestQBCD vs. Dora) Dora resigns} 1-0"});
    // Counting exactly one match checks that a game end is not notified twice.
    QVERIFY(RunUntil(
        [&] { return Service.Calls().filter("Game over | GuestQBCD vs. Dora").size() == 1; }));
    // Shouts notify nobody.
    Send({"Eve shouts: hello all"});
    Settle();
    // Five calls: tell, channel, challenge, game start and game end; the shout added none.
    QCOMPARE(Service.Calls().size(), 5);

    // An active window, or a kind switched off, sends nothing.
    Active = true;
    Send({"Bob tells you: are you there?"});
    // Nothing is checked here; the count of Bob's notices at the end covers this tell and the
    // switched-off one.
    Settle();
    Active = false;
    TBoardSettings boardSettings = Form->Core.Settings().Board;
    boardSettings.NotifyTells = false;
    Form->Core.SetBoardSettings(boardSettings);
    Send({"Bob tells you: still there?"});
    Send({"Challenge: Fred (1600) GuestQBCD (----) rated blitz 5 0."});
    // Fred's challenge is sent after the switched-off tell, so waiting for it also gives that tell
    // time to be handled.
    QVERIFY(Notified("Ostrel ICS | Fred (1600) challenges you: 5 0 rated blitz"));
    QCOMPARE(Service.Calls().filter("Bob |").size(), 1);

    // Unregisters and disconnects so that later tests run with no notification service on the bus.
    bus.unregisterService(TDesktopNotifier::Service);
    bus.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("fake");
  }

  void WithoutTheServiceNoticesAreDroppedQuietly() {
    // Depends on the first test having unregistered the service.
    QVERIFY(
        !QDBusConnection::sessionBus().interface()->isServiceRegistered(TDesktopNotifier::Service));
    const qsizetype before = Service.Calls().size();
    Send({"Bob tells you: anyone?"});
    // The tell tab appearing shows the window handled the tell even though its notice had nowhere
    // to go.
    QVERIFY(RunUntil([&] { return Form->Core.Session().FindChat("tell:bob"); }));
    Settle();
    Send({"Bob tells you: still on"});
    // A second line reaching the tab shows the window kept working after the failed notice.
    QVERIFY(RunUntil([&] { return Form->Core.Session().FindChat("tell:bob")->Lines.size() == 2; }));
    QCOMPARE(Service.Calls().size(), before);
  }

  void EachKindHasItsOwnSwitch() {
    const struct {
      TNoticeKind Kind;
      // Pointer to the bool member that switches this kind.
      bool TBoardSettings::*Switch;
    } cases[] = {{ntTell, &TBoardSettings::NotifyTells},
                 {ntChallenge, &TBoardSettings::NotifyChallenges},
                 {ntGameStart, &TBoardSettings::NotifyGameStart},
                 {ntGameEnd, &TBoardSettings::NotifyGameEnd}};
    for (const auto &c : cases) {
      TBoardSettings settings;
      // A default-built TBoardSettings wants every kind.
      QVERIFY(NoticeWanted(settings, c.Kind));
      settings.*c.Switch = false;
      QVERIFY(!NoticeWanted(settings, c.Kind));
      // Turning off one switch leaves all three other kinds wanted.
      for (const auto &other : cases)
        if (other.Kind != c.Kind)
          QVERIFY(NoticeWanted(settings, other.Kind));
    }
  }
};

QTEST_MAIN(TNotifyTest)
#include "notify_test.moc"
