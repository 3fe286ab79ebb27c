// The dialog frame's grid and the question boxes built on it: their width,
// rows and buttons, and what Enter, Escape and closing answer.

#include "dialogs/messagebox.h"
#include "dialogs/styleform.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton *Button(TOstrelDialog &box, const QString &caption) {
  for (QPushButton *button : box.findChildren<QPushButton *>())
    if (button->text() == caption)
      return button;
  return nullptr;
}

// Shows the box without blocking, presses key on the focused control, and
// returns the box's result.
int Answer(TOstrelDialog &box, Qt::Key key, QWidget *focus = nullptr) {
  box.open();
  if (!QTest::qWaitForWindowExposed(&box))
    return -1;
  if (focus)
    focus->setFocus();
  QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &box;
  QTest::keyClick(target, key);
  return box.isVisible() ? -1 : box.result();
}

} // namespace

class TMessageBoxTest : public QObject {
  Q_OBJECT

private slots:
  void TheGridFollowsTheFont() {
    TOstrelDialog box(nullptr, "Grid", 40, 3);
    QVERIFY(box.ColWidth > 0 && box.LineHeight > 0);
    QCOMPARE(box.RowHeight, box.LineHeight * 190 / 100);
    QCOMPARE(box.width(), 40 * box.ColWidth);
    QCOMPARE(box.height(), box.RowY(3) + box.RowHeight);
    QCOMPARE(box.HintLabel->geometry(),
             QRect(2 * box.ColWidth, box.RowY(3), box.width() - 4 * box.ColWidth, box.RowHeight));
    QVERIFY(box.HintLabel->text().isEmpty());
    QCOMPARE(box.CenterY(2, 10), 2 * box.RowHeight + (box.RowHeight - 10) / 2);
  }

  void MessageBoxesAreSizedByTheirText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("buttonRow");
    QTest::addColumn<int>("hintRow");
    QTest::newRow("one line") << "Short." << false << 36 << 3 << 5;
    QTest::newRow("one line, yes/no") << "Short?" << true << 36 << 3 << 5;
    QTest::newRow("a 60-character line") << QString(60, 'x') << false << 68 << 3 << 5;
    QTest::newRow("two lines and trailing blanks") << "First\r\nsecond  \n\n"
                                                   << true << 36 << 4 << 6;
  }

  void MessageBoxesAreSizedByTheirText() {
    QFETCH(QString, text);
    QFETCH(bool, yesNo);
    QFETCH(int, columns);
    QFETCH(int, buttonRow);
    QFETCH(int, hintRow);
    const auto box = BuildMessageBox(nullptr, "Caption", text, yesNo);
    QCOMPARE(box->windowTitle(), QString("Caption"));
    QCOMPARE(box->width(), columns * box->ColWidth);
    QCOMPARE(box->HintLabel->y(), box->RowY(hintRow));
    const auto buttons = box->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), yesNo ? 2 : 1);
    for (QPushButton *button : buttons) {
      QCOMPARE(button->width(), 12 * box->ColWidth);
      QCOMPARE(button->y(), box->CenterY(buttonRow, button->height()));
    }
    if (yesNo) {
      QCOMPARE(Button(*box, "&Yes")->x(), box->ColX(columns / 2 - 13));
      QCOMPARE(Button(*box, "&No")->x(), box->ColX(columns / 2 + 1));
    } else
      QCOMPARE(Button(*box, "OK")->x(), box->ColX((columns - 12) / 2));
    for (QLabel *label : box->findChildren<QLabel *>())
      QVERIFY(!label->text().contains('\r') && !label->text().endsWith(' ') &&
              !label->text().endsWith('\n'));
  }

  void KeysAnswerTheQuestions() {
    auto yesNo = [] { return BuildMessageBox(nullptr, "Q", "Really?", true); };
    {
      const auto box = yesNo();
      QCOMPARE(Answer(*box, Qt::Key_Return), int(TOstrelDialog::mrYes));
    }
    {
      const auto box = yesNo();
      QCOMPARE(Answer(*box, Qt::Key_Escape), int(TOstrelDialog::mrCancel));
    }
    {
      const auto box = yesNo();
      QCOMPARE(Answer(*box, Qt::Key_Return, Button(*box, "&No")), int(TOstrelDialog::mrCancel));
    }
    {
      const auto box = BuildSaveModeBox(nullptr, "games.pgn");
      QVERIFY(SaveModeFromResult(Answer(*box, Qt::Key_Return)) == TSaveMode::Append);
    }
    {
      const auto box = BuildSaveModeBox(nullptr, "games.pgn");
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
      QCOMPARE(box->result(), int(TOstrelDialog::mrCancel));
    }
    const auto afterGame = [] { return BuildAfterGameBox(nullptr, "Q", "Close?"); };
    {
      const auto box = afterGame();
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

  void TheSaveQuestionWidensForLongNames() {
    const auto shortName = BuildSaveModeBox(nullptr, "games.pgn");
    QCOMPARE(shortName->width(), 52 * shortName->ColWidth);
    const QString longName(45, 'n');
    const auto longBox = BuildSaveModeBox(nullptr, longName);
    QCOMPARE(longBox->width(), 53 * longBox->ColWidth);
    QCOMPARE(Button(*longBox, "&Append")->statusTip(),
             QString("Add this game at the end of the file"));
    QVERIFY(Button(*longBox, "&Append")->isDefault());
  }

  void ComboBoxesSelectTheLastMatchWithoutRegardToCase() {
    TOstrelDialog box(nullptr, "Combo", 40, 3);
    const QStringList items{"Gray", "Wood", "wood", "Green and cream"};
    QCOMPARE(box.AddComboBox(&box, 1, 1, 20, items, "WOOD", "hint")->currentIndex(), 2);
    QCOMPARE(box.AddComboBox(&box, 1, 1, 20, items, "Marble", "hint")->currentIndex(), -1);
    QCOMPARE(box.AddComboBox(&box, 1, 1, 20, items, "gray", "hint")->currentIndex(), 0);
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

QTEST_MAIN(TMessageBoxTest)
#include "messagebox_test.moc"
