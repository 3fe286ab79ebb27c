// Exceptions that escape event handlers of every kind land in the
// application's one report: the error log and a message, and the program
// goes on.

#include "app/application.h"
#include "app/tickdriver.h"
#include "base/clock.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {

class TThrowingPaint : public QWidget {
public:
  bool Throw = true;
  int Paints = 0;

protected:
  void paintEvent(QPaintEvent *) override {
    ++Paints;
    if (Throw)
      throw std::runtime_error("paint failed");
  }
};

} // namespace

class TErrorReportTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir Folder;
  QStringList Shown;

  // qApp is the TApplication built in main below, so this downcast holds only while the tests run
  // under that main.
  TApplication &App() { return *static_cast<TApplication *>(qApp); }

  // Reads the whole log as UTF-8. A log that does not exist or cannot be opened gives an empty
  // string, and the checks that use it then fail.
  QString Log() const {
    QFile file(QString::fromStdString(static_cast<TApplication *>(qApp)->ErrorLog));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // The message shown and the record written for one escaped exception.
  void ExpectReported(const QString &message) {
    QCOMPARE(Shown.size(), 1);
    // The message names the log by its file name alone, even though init points ErrorLog into the
    // temporary folder.
    QCOMPARE(Shown[0], message + "\n\nWritten to ostrel_ics_error.log");
    const QString log = Log();
    // Exactly one CRLF-terminated record line for the exception type and text is allowed; a count
    // of two would mean the same exception was reported twice.
    QCOMPARE(log.count("std::runtime_error: " + message + "\r\n"), 1);
    // Each record also holds a line with two spaces and a "$", and closes with an empty CRLF line
    // that keeps successive records apart.
    QVERIFY(log.contains("  $"));
    QVERIFY(log.endsWith("\r\n\r\n"));
  }

private slots:
  // Runs before each test. It points the log into the temporary folder and deletes any log a
  // previous test left, so counts start from nothing. It also swaps the message box for a lambda
  // that only collects the text.
  void init() {
    QVERIFY(Folder.isValid());
    App().ErrorLog = Folder.filePath("ostrel_ics_error.log").toStdString();
    QFile::remove(QString::fromStdString(App().ErrorLog));
    Shown.clear();
    App().ShowError = [this](const QString &text) { Shown << text; };
  }

  void AMenuHandlerReachesTheReport() {
    QMenu menu;
    int triggered = 0;
    // Throws only on the first trigger; the second returns normally, so the test can tell that the
    // menu still works after the report.
    QAction *action = menu.addAction("Fail", [&triggered] {
      if (++triggered == 1)
        throw std::runtime_error("menu failed");
    });
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
    ExpectReported("menu failed");
    // The program goes on: the same menu works again.
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.setActiveAction(action);
    QTest::keyClick(&menu, Qt::Key_Return);
    QCOMPARE(triggered, 2);
    // The second, successful trigger must add no message of its own.
    QCOMPARE(Shown.size(), 1);
  }

  void ATickReachesTheReport() {
    int ticks = 0;
    // next is shared by the tick and the wake callback. A deadline of the current time asks for a
    // tick at once.
    TWakeSet next;
    next.DeadlineMs = TickMs();
    TTickDriver driver(
        [&] {
          ++ticks;
          // Tick 1 sets the next deadline before it throws, so ticks 2 and 3 happen only if the
          // driver still reads next after the exception. Tick 3 sets -1, and the count is expected
          // to rest at 3.
          next.DeadlineMs = ticks < 3 ? TickMs() : -1;
          if (ticks == 1)
            throw std::runtime_error("tick failed");
        },
        [&] { return next; });
    driver.SetEnabled(true);
    // Waits up to 5000 ms; reaching three ticks shows that the throw in tick 1 did not stop the
    // driver.
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 5000);
    ExpectReported("tick failed");
  }

  void APaintReachesTheReport() {
    TThrowingPaint widget;
    widget.resize(50, 50);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.repaint();
    QVERIFY(!Shown.isEmpty());
    // Showing the widget and repainting it may paint more than once, and each paint throws, so
    // only the first message is kept and compared.
    Shown = Shown.mid(0, 1);
    QCOMPARE(Shown[0], QString("paint failed\n\nWritten to ostrel_ics_error.log"));
    // contains rather than a count of one, because several paints may each have written a record.
    QVERIFY(Log().contains("std::runtime_error: paint failed\r\n"));
    widget.Throw = false;
    const int before = widget.Paints;
    // With Throw off, paintEvent must run again, which shows the widget is still painted after the
    // earlier throws.
    widget.repaint();
    QVERIFY(widget.Paints > before);
  }
};

int main(int argc, char **argv) {
  // The test builds its own TApplication instead of using QTEST_MAIN, so that qApp is the object
  // App() and Log() downcast to.
  TApplication application(argc, argv, std::string());
  TErrorReportTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "errorreport_test.moc"
