/*
 * Implements a fixed-size modal dialog whose controls are placed by absolute geometry on a grid,
 * where a column is the width of a '0' and a row is 1.9 line heights. The constructor sets the
 * width from the column count and places the hint label, which also fixes the height. Each Add
 * call creates a control on a parent and places it at a column and row. Buttons with a result
 * close the dialog through done.
 */
#include "dialogs/ostreldialog.h"

#include "views/fonts.h"
#include "views/palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

void SetTextColour(QWidget *widget, const QColor &colour) {
  QPalette colours = widget->palette();
  colours.setColor(QPalette::WindowText, colour);
  widget->setPalette(colours);
}

// Selects the whole text whenever the edit gets the focus.
class TSelectingEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  void focusInEvent(QFocusEvent *event) override {
    QLineEdit::focusInEvent(event);
    // The zero timer runs selectAll after the focus event has been handled, so the mouse press
    // that gave the focus does not put the cursor over the selection.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
};

} // namespace

TOstrelDialog::TOstrelDialog(QWidget *parent, const QString &caption, int columns, int hintRow)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setModal(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColBackground);
  colours.setColor(QPalette::WindowText, ColText);
  setPalette(colours);
  setAutoFillBackground(true);
  QFont uiFont;
  ApplyFont(uiFont, "ui", 10);
  setFont(uiFont);
  const QFontMetrics metrics(uiFont);
  ColWidth = metrics.horizontalAdvance(QLatin1Char('0'));
  LineHeight = metrics.height();
  // Integer arithmetic: a line height of 20 gives rows of 38 pixels.
  RowHeight = LineHeight * 190 / 100;

  HintLabel = new QLabel(this);
  HintLabel->setWordWrap(true);
  QFont hintFont;
  ApplyFont(hintFont, "ui", 9);
  HintLabel->setFont(hintFont);
  SetTextColour(HintLabel, ColStatusText);
  // The width has to be set before PlaceHint, which reads width() for the hint label and keeps it
  // in setFixedSize.
  setFixedWidth(columns * ColWidth);
  PlaceHint(hintRow);
}

void TOstrelDialog::PlaceHint(int row) {
  // The hint line leaves two columns on each side, and the dialog ends at the bottom of its row;
  // hint row 5 with 38-pixel rows gives a height of 5*38+38 = 228.
  HintLabel->setGeometry(2 * ColWidth, RowY(row), width() - 4 * ColWidth, RowHeight);
  setFixedSize(width(), RowY(row) + RowHeight);
}

int TOstrelDialog::AddText(QWidget *parent, int col, int row, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(false);
  const int lines = int(text.count(QLatin1Char('\n'))) + 1;
  label->setGeometry(ColX(col), RowY(row), width() - ColX(col), lines * LineHeight);
  // Rows covered, rounded up: 3 lines of 20 pixels are 60, and with 38-pixel rows that gives
  // (60+37)/38 = 2.
  return (lines * LineHeight + RowHeight - 1) / RowHeight;
}

QLabel *TOstrelDialog::AddLabel(QWidget *parent, int col, int row, const QString &caption) {
  auto *label = new QLabel(caption, parent);
  label->adjustSize();
  label->move(ColX(col), CenterY(row, label->height()));
  return label;
}

QLabel *TOstrelDialog::AddLabelFor(QWidget *parent, int col, int row, const QString &caption,
                                   QWidget *control) {
  QLabel *label = AddLabel(parent, col, row, caption);
  label->setBuddy(control);
  return label;
}

QLineEdit *TOstrelDialog::AddEdit(QWidget *parent, int col, int row, int widthCols,
                                  const QString &text, const QString &hint) {
  auto *edit = new TSelectingEdit(text, parent);
  edit->setStatusTip(hint);
  const int height = edit->sizeHint().height();
  edit->setGeometry(ColX(col), CenterY(row, height), widthCols * ColWidth, height);
  return edit;
}

QLineEdit *TOstrelDialog::AddNumberEdit(QWidget *parent, int col, int row, int widthCols,
                                        const QString &text, const QString &hint) {
  QLineEdit *edit = AddEdit(parent, col, row, widthCols, text, hint);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

QCheckBox *TOstrelDialog::AddCheckBox(QWidget *parent, int col, int row, int widthCols,
                                      const QString &caption, bool checked, const QString &hint) {
  auto *box = new QCheckBox(caption, parent);
  box->setChecked(checked);
  box->setStatusTip(hint);
  const int height = box->sizeHint().height();
  box->setGeometry(ColX(col), CenterY(row, height), widthCols * ColWidth, height);
  return box;
}

QComboBox *TOstrelDialog::AddComboBox(QWidget *parent, int col, int row, int widthCols,
                                      const QStringList &items, const QString &selected,
                                      const QString &hint) {
  auto *combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->addItems(items);
  // The comparison ignores case, and when several items match, the last one is selected; with no
  // match the index stays -1 and nothing is selected.
  int chosen = -1;
  for (int i = 0; i < items.size(); ++i)
    if (items[i].compare(selected, Qt::CaseInsensitive) == 0)
      chosen = i;
  combo->setCurrentIndex(chosen);
  combo->setStatusTip(hint);
  const int height = combo->sizeHint().height();
  combo->setGeometry(ColX(col), CenterY(row, height), widthCols * ColWidth, height);
  return combo;
}

QPushButton *TOstrelDialog::AddButton(QWidget *parent, int col, int row, int widthCols,
                                      const QString &caption, int modalResult, const QString &hint,
                                      bool isDefault) {
  auto *button = new QPushButton(caption, parent);
  button->setStatusTip(hint);
  // Buttons are 85% of a row high, for example 32 pixels in a 38-pixel row, and CenterY centres
  // them in it.
  const int height = RowHeight * 85 / 100;
  button->setGeometry(ColX(col), CenterY(row, height), widthCols * ColWidth, height);
  // Auto-default lets whichever button has the focus take Enter, and the isDefault button also
  // gets the focus, so Enter presses it when the dialog opens.
  button->setAutoDefault(true);
  if (isDefault) {
    button->setDefault(true);
    button->setFocus();
  }
  // When several mrCancel buttons are added, Escape clicks the last one.
  if (modalResult == mrCancel)
    CancelButton = button;
  if (modalResult != mrNone)
    connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
  return button;
}

void TOstrelDialog::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Escape is Cancel where there is one, otherwise the close button.
    if (CancelButton)
      CancelButton->click();
    else
      reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TOstrelDialog::reject() {
  done(mrCancel);
}
