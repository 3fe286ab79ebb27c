// The dialog frame and the question boxes built on it: their texts, buttons
// and hint line, and what Enter, Escape and closing answer.

#include "dialogs/formcontrols.h"
#include "dialogs/messagebox.h"
#include "dialogs/playdialog.h"
#include "dialogs/styleform.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTest>

namespace {

// Matches the caption exactly, mnemonic ampersand included, and returns the first such button, or
// null.
QPushButton *Button(QDialog &box, const QString &caption) {
  for (QPushButton *button : box.findChildren<QPushButton *>())
    if (button->text() == caption)
      return button;
  return nullptr;
}

// Shows the box without blocking, presses key on the focused control, and
// returns the box's result.
int Answer(QDialog &box, Qt::Key key, QWidget *focus = nullptr) {
  // open() returns at once, unlike exec(), so the key can be sent from this same thread.
  box.open();
  if (!QTest::qWaitForWindowExposed(&box))
    return -1;
  if (focus)
    focus->setFocus();
  // The key goes to the focused control, so Return on a focused button presses that button rather
  // than the default one.
  QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
  QTest::keyClick(target, key);
  // -1 stands for no answer, both when the box never appears and when the key leaves it open.
  return box.isVisible() ? -1 : box.result();
}

QStringList Texts(QDialog &box) {
  QStringList texts;
  for (QLabel *label : box.findChildren<QLabel *>())
    texts << label->text();
  return texts;
}

// Lays the box out as it will be shown.
void Settle(QDialog &box) {
  box.ensurePolished();
  box.layout()->activate();
}

// Labels and buttons narrower than their text, or reaching beyond the box.
QStringList CutOff(QDialog &box) {
  QStringList cut;
  for (QWidget *control : box.findChildren<QWidget *>()) {
    const auto *label = qobject_cast<QLabel *>(control);
    const auto *button = qobject_cast<QPushButton *>(control);
    // Word-wrapped labels are skipped because they are meant to be narrower than their one-line
    // size hint.
    if ((!label && !button) || !control->isVisibleTo(&box) || (label && label->wordWrap()))
      continue;
    const QRect place(control->mapTo(&box, QPoint(0, 0)), control->size());
    // The right edge is inclusive, so a control whose last column equals the box width already
    // sticks out.
    if (control->sizeHint().width() > control->width() || place.right() >= box.width())
      cut << (label ? label->text() : button->text());
  }
  return cut;
}

} // namespace

class TMessageBoxTest : public QObject {
  Q_OBJECT

private slots:
  void TheHintLineShowsTheHintOfTheControlUnderTheMouse() {
    const auto plain = BuildMessageBox(nullptr, "Plain", "No hints here.", false);
    // A box whose buttons carry no hints gets no hint line at all.
    QVERIFY(!plain->findChild<QLabel *>("lblHint"));
    const auto box = BuildSaveModeBox(nullptr, "games.pgn");
    auto *hint = box->findChild<QLabel *>("lblHint");
    QVERIFY(hint && hint->text().isEmpty());
    QPushButton *replace = Button(*box, "&Replace");
    // Sending the status tip event stands in for the mouse hovering over the button.
    QStatusTipEvent tip(replace->statusTip());
    QApplication::sendEvent(replace, &tip);
    QCOMPARE(hint->text(), QString("Overwrite the file with this game only"));
  }

  void EveryHintFitsTheHintLineWhichKeepsNoSpareLines() {
    TSettings settings;
    TPlayDialog play(nullptr, settings, "/opt/ostrel/ostrel_ics");
    const auto save = BuildSaveModeBox(nullptr, "games.pgn");
    for (QDialog *form : {static_cast<QDialog *>(&play), static_cast<QDialog *>(save.get())}) {
      form->show();
      QVERIFY(QTest::qWaitForWindowExposed(form));
      const QSize size = form->size();
      auto *hint = form->findChild<QLabel *>("lblHint");
      int needed = 0;
      for (QWidget *control : form->findChildren<QWidget *>()) {
        if (control->statusTip().isEmpty())
          continue;
        QStatusTipEvent tip(control->statusTip());
        QApplication::sendEvent(control, &tip);
        QApplication::processEvents();
        // Showing a hint must not resize the form; the hint line has to be tall enough from the
        // start.
        QCOMPARE(form->size(), size);
        // needed grows to the height of the tallest hint at the hint line's current width.
        needed = std::max(needed, hint->heightForWidth(hint->width()));
        QVERIFY2(needed <= hint->height(), qPrintable(control->statusTip()));
      }
      // No spare lines: the line is less than one text line taller than the tallest hint needs.
      QVERIFY(hint->height() < needed + hint->fontMetrics().lineSpacing());
      form->close();
    }
  }

  void MessageBoxesShowTheirTextTidiedAndWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one line") << "Short." << false << "Short.";
    QTest::newRow("one line, yes/no") << "Short?" << true << "Short?";
    QTest::newRow("a 90-character line") << QString(90, 'x') << false << QString(90, 'x');
    // Carriage returns are dropped, and so are trailing spaces and trailing empty lines.
    QTest::newRow("two lines and trailing blanks") << "First\r\nsecond  \n\n"
                                                   << true << "First\nsecond";
    // Text is shown as plain text, so tags appear literally instead of as formatting.
    QTest::newRow("markup stays text") << "<b>bold</b>" << false << "<b>bold</b>";
  }

  void MessageBoxesShowTheirTextTidiedAndWhole() {
    QFETCH(QString, text);
    QFETCH(bool, yesNo);
    QFETCH(QString, shown);
    const auto box = BuildMessageBox(nullptr, "Caption", text, yesNo);
    Settle(*box);
    QCOMPARE(box->windowTitle(), QString("Caption"));
    QCOMPARE(Texts(*box), QStringList{shown});
    QCOMPARE(box->findChild<QLabel *>()->textFormat(), Qt::PlainText);
    QCOMPARE(box->findChildren<QPushButton *>().size(), yesNo ? 2 : 1);
    // The default button is Yes for a yes/no box and OK otherwise.
    QVERIFY(Button(*box, yesNo ? "&Yes" : "OK")->isDefault());
    QCOMPARE(CutOff(*box), QStringList());
  }

  void KeysAnswerTheQuestions() {
    auto yesNo = [] { return BuildMessageBox(nullptr, "Q", "Really?", true); };
    {
      const auto box = yesNo();
      QCOMPARE(Answer(*box, Qt::Key_Return), int(TFormDialog::mrYes));
    }
    {
      const auto box = yesNo();
      QCOMPARE(Answer(*box, Qt::Key_Escape), int(TFormDialog::mrCancel));
    }
    {
      const auto box = yesNo();
      // Focus on No beats the default Yes, and No answers as a cancel.
      QCOMPARE(Answer(*box, Qt::Key_Return, Button(*box, "&No")), int(TFormDialog::mrCancel));
    }
    {
      const auto box = BuildSaveModeBox(nullptr, "games.pgn");
      // Return picks Append, the save box's default button.
      QVERIFY(SaveModeFromResult(Answer(*box, Qt::Key_Return)) == TSaveMode::Append);
    }
    {
      const auto box = BuildSaveModeBox(nullptr, "games.pgn");
      // Escape maps to no save mode at all.
      QVERIFY(!SaveModeFromResult(Answer(*box, Qt::Key_Escape)));
    }
    {
      const auto box = BuildSaveModeBox(nullptr, "games.pgn");
      QTest::mouseClick(Button(*box, "&Replace"), Qt::LeftButton);
      QVERIFY(SaveModeFromResult(box->result()) == TSaveMode::Replace);
    }
    {
      const auto box = yesNo();
      box->open();
      box->close();
      // Closing the window answers as a cancel, the same as Escape.
      QCOMPARE(box->result(), int(TFormDialog::mrCancel));
    }
    const auto afterGame = [] { return BuildAfterGameBox(nullptr, "Q", "Close?"); };
    {
      const auto box = afterGame();
      // AfterGameAnswer gives 1 for Return, 0 for Escape and 2 for the "After the game" button.
      QCOMPARE(AfterGameAnswer(Answer(*box, Qt::Key_Return)), 1);
    }
    {
      const auto box = afterGame();
      QCOMPARE(AfterGameAnswer(Answer(*box, Qt::Key_Escape)), 0);
    }
    {
      const auto box = afterGame();
      QTest::mouseClick(Button(*box, "&After the game"), Qt::LeftButton);
      QCOMPARE(AfterGameAnswer(box->result()), 2);
    }
  }

  void TheSaveQuestionShowsLongNamesWhole() {
    // 11 + 80 + 4 makes a 95-character name, longer than the 90-character line tested above.
    const QString longName = "/home/user/" + QString(80, 'n') + ".pgn";
    const auto box = BuildSaveModeBox(nullptr, longName);
    Settle(*box);
    QCOMPARE(Texts(*box).first(), longName);
    QCOMPARE(CutOff(*box), QStringList());
    QVERIFY(Button(*box, "&Append")->isDefault());
  }

  void ListsSelectTheLastMatchWithoutRegardToCase() {
    QWidget form;
    const QStringList items{"Gray", "Wood", "wood", "Green and cream"};
    // Both "Wood" and "wood" match "WOOD"; the later one, index 2, is chosen. "Marble" matches
    // nothing and leaves no selection (-1).
    QCOMPARE(MakeList(&form, items, "WOOD", "hint")->currentIndex(), 2);
    QCOMPARE(MakeList(&form, items, "Marble", "hint")->currentIndex(), -1);
    auto *list = MakeList(&form, items, "gray", "hint");
    QCOMPARE(list->currentIndex(), 0);
    // SelectItem ignores case in the same way.
    SelectItem(list, "GREEN AND CREAM");
    QCOMPARE(list->currentIndex(), 3);
  }

  void StyleFormKeepsSizesAndStylesAndClearsTheHint() {
    QWidget form;
    auto *bold = new QLabel("bold", &form);
    QFont boldFont("Serif", 14);
    boldFont.setBold(true);
    boldFont.setItalic(true);
    bold->setFont(boldFont);
    auto *hint = new QLabel("old hint", &form);
    hint->setObjectName("lblHint");
    // The family is replaced while size and italic are kept. The form itself gets 10 points, and
    // the hint line is emptied and set to 9 points in gray.
    StyleForm(&form);
    QCOMPARE(bold->font().pointSize(), 14);
    QVERIFY(bold->font().italic());
    QVERIFY(bold->font().family() != "Serif");
    QCOMPARE(form.font().pointSize(), 10);
    QVERIFY(hint->text().isEmpty());
    QCOMPARE(hint->font().pointSize(), 9);
    QCOMPARE(hint->palette().color(QPalette::WindowText), QColor(100, 98, 94));
  }
};

// QTEST_MAIN creates the application and runs each private slot, feeding the _data rows into the
// slot of the same name.
QTEST_MAIN(TMessageBoxTest)
#include "messagebox_test.moc"
