// The text cursor stops blinking when nobody has typed or clicked for a
// while, and blinks again at the next key or click.

#include "app/cursorblink.h"
#include "base/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TCursorBlinkTest : public QObject {
  Q_OBJECT

private slots:
  void StopsAfterTheQuietTimeAndBlinksAgainAtTheNextKey() {
    TManualClock clock;
    SetClockSource(&clock);
    const int desktop = QApplication::cursorFlashTime();
    QVERIFY(desktop > 0);
    QLineEdit edit;
    int deadlinesSet = 0;
    {
      TCursorBlink blink(nullptr);
      blink.OnDeadline = [&] { ++deadlinesSet; };
      const int64_t start = TickMs();
      QCOMPARE(blink.DueMs(), start + TCursorBlink::BlinkForMs);

      clock.Advance(TCursorBlink::BlinkForMs - 1);
      blink.Tick(TickMs());
      QVERIFY(blink.Blinking());
      QCOMPARE(QApplication::cursorFlashTime(), desktop);

      clock.Advance(1);
      blink.Tick(TickMs());
      QVERIFY(!blink.Blinking());
      QCOMPARE(QApplication::cursorFlashTime(), 0);
      // Asleep: nothing more to wake for.
      QCOMPARE(blink.DueMs(), int64_t(-1));

      clock.Advance(60000);
      QTest::keyClick(&edit, Qt::Key_A);
      QVERIFY(blink.Blinking());
      QCOMPARE(QApplication::cursorFlashTime(), desktop);
      QCOMPARE(blink.DueMs(), TickMs() + TCursorBlink::BlinkForMs);
      QCOMPARE(deadlinesSet, 1);

      // Typing on moves the deadline that is already armed.
      clock.Advance(3000);
      QTest::keyClick(&edit, Qt::Key_B);
      QCOMPARE(blink.DueMs(), TickMs() + TCursorBlink::BlinkForMs);
      QCOMPARE(deadlinesSet, 1);

      clock.Advance(TCursorBlink::BlinkForMs);
      blink.Tick(TickMs());
      QCOMPARE(QApplication::cursorFlashTime(), 0);
    }
    // The desktop's blinking is left as found.
    QCOMPARE(QApplication::cursorFlashTime(), desktop);
    SetClockSource(nullptr);
  }
};

QTEST_MAIN(TCursorBlinkTest)
#include "cursorblink_test.moc"
