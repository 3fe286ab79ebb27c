// The window's tick: woken by readable descriptors and by one timer armed for
// the earliest deadline, and otherwise asleep.

#include "app/tickdriver.h"
#include "base/clock.h"

#include <QSocketNotifier>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

// Drives a TTickDriver with a non-blocking pipe: Tick counts each wake and drains the read end,
// and Next is the wake set the driver asks for after each tick, so a test steers later wakes by
// changing Next or the Stop thresholds.
class TTickDriverTest : public QObject {
  Q_OBJECT

private:
  int Pipe[2] = {-1, -1};
  int Ticks = 0;
  // At 1 << 30 these thresholds are never reached; a test lowers one to drop the deadline or the
  // writable set from that tick on.
  int StopDeadlineAfter = 1 << 30;
  int StopWritingAfter = 1 << 30;
  TWakeSet Next;

  // Drains the pipe as the session drains its queue.
  void Tick() {
    ++Ticks;
    if (Ticks >= StopDeadlineAfter)
      Next.DeadlineMs = -1;
    if (Ticks >= StopWritingAfter)
      Next.Writable.clear();
    char buffer[64];
    // The pipe is non-blocking, so once empty read returns -1 at once instead of blocking the
    // test.
    while (::read(Pipe[0], buffer, sizeof buffer) > 0) {
    }
  }

  std::unique_ptr<TTickDriver> Make() {
    // The driver calls the first callback to tick and the second to learn what to watch next.
    auto driver = std::make_unique<TTickDriver>([this] { Tick(); }, [this] { return Next; });
    driver->SetEnabled(true);
    // The first tick comes at the next turn of the event loop.
    QCoreApplication::processEvents();
    return driver;
  }

private slots:
  void init() {
    QVERIFY(::pipe2(Pipe, O_NONBLOCK) == 0);
    Ticks = 0;
    StopDeadlineAfter = 1 << 30;
    StopWritingAfter = 1 << 30;
    Next = {};
  }
  void cleanup() {
    ::close(Pipe[0]);
    ::close(Pipe[1]);
  }

  void AReadableDescriptorWakesTheTickAtOnce() {
    Next.Descriptors = {Pipe[0]};
    const auto driver = Make();
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 1, 5000);
    QCOMPARE(driver->WatchedDescriptors(), std::vector<int>{Pipe[0]});
    QVERIFY(!driver->TimerArmed());
    // Each single byte written must produce exactly one more tick.
    for (int round = 2; round <= 4; ++round) {
      QVERIFY(::write(Pipe[1], "x", 1) == 1);
      QTRY_COMPARE_WITH_TIMEOUT(Ticks, round, 5000);
    }
    // Drained: no further wake without new bytes.
    QCoreApplication::processEvents();
    QCOMPARE(Ticks, 4);
  }

  // Bytes wait for room in a socket: it wakes the tick while it is watched
  // for writing, and only then.
  void RoomToWriteWakesTheTickWhileWatched() {
    Next.Descriptors = {Pipe[0]};
    Next.Writable = {Pipe[1]};
    // An empty pipe's write end always has room, so it wakes every turn until the third tick
    // clears Writable; Ticks must then stay at 3.
    StopWritingAfter = 3;
    const auto driver = Make();
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 3, 5000);
    QCOMPARE(driver->WatchedDescriptors(), std::vector<int>{Pipe[0]});
    QVERIFY(driver->WatchedForWriting().empty());
    QCoreApplication::processEvents();
    QCOMPARE(Ticks, 3);
  }

  void TheEarliestDeadlineArmsOnePreciseTimer() {
    const int64_t deadline = TickMs() + 20;
    Next.DeadlineMs = deadline;
    // The first tick arms the timer for the 20 ms deadline; the timer's tick is the second, which
    // drops the deadline, so no timer remains.
    StopDeadlineAfter = 2;
    const auto driver = Make();
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 1, 5000);
    QVERIFY(driver->TimerArmed());
    QCOMPARE(driver->ArmedDeadline(), deadline);
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 2, 5000);
    QVERIFY(!driver->TimerArmed());
    QCoreApplication::processEvents();
    QCOMPARE(Ticks, 2);
  }

  void NotifiersAreMadeAgainOnlyWhenTheSetChanges() {
    // The duplicate must collapse to one watched descriptor and one notifier.
    Next.Descriptors = {Pipe[0], Pipe[0]};
    const auto driver = Make();
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 1, 5000);
    QCOMPARE(driver->WatchedDescriptors(), std::vector<int>{Pipe[0]});
    const auto before = driver->findChildren<QSocketNotifier *>();
    QCOMPARE(before.size(), 1);
    driver->Rearm();
    QCOMPARE(driver->findChildren<QSocketNotifier *>(), before);
    Next.Descriptors = {};
    driver->Rearm();
    QVERIFY(driver->WatchedDescriptors().empty());
    // Dropped notifiers vanish only once deferred deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(driver->findChildren<QSocketNotifier *>().isEmpty());
  }

  void ADisabledDriverWatchesNothing() {
    Next.Descriptors = {Pipe[0]};
    // A minute away, so the timer is armed but never fires during the test.
    Next.DeadlineMs = TickMs() + 60000;
    const auto driver = Make();
    QTRY_COMPARE_WITH_TIMEOUT(Ticks, 1, 5000);
    QVERIFY(driver->TimerArmed());
    driver->SetEnabled(false);
    QVERIFY(driver->WatchedDescriptors().empty());
    QVERIFY(!driver->TimerArmed());
    // With the driver disabled, this byte must not wake a tick.
    QVERIFY(::write(Pipe[1], "x", 1) == 1);
    QCoreApplication::processEvents();
    QCOMPARE(Ticks, 1);
  }
};

QTEST_MAIN(TTickDriverTest)
#include "tickdriver_test.moc"
