/*
 * Makes the form controls, each a child of the form and carrying its hint as a status tip, which
 * TFormDialog shows in its hint line. Widths are counted in widths of the digit "0" in the
 * control's own font, so they follow the form's font.
 */
#include "dialogs/formcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

class TSelectingEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  void focusInEvent(QFocusEvent *event) override {
    QLineEdit::focusInEvent(event);
    // The selection is queued until after the focus event, because a mouse click that gave the
    // focus would otherwise place the cursor and undo the selection.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
  }
};

int DigitsWidth(const QWidget *control, int chars) {
  return control->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
}

} // namespace

QLineEdit *MakeEdit(QWidget *form, const QString &text, const QString &hint, int widthChars) {
  auto *edit = new TSelectingEdit(text, form);
  edit->setStatusTip(hint);
  if (widthChars > 0)
    edit->setMinimumWidth(DigitsWidth(edit, widthChars));
  return edit;
}

QLineEdit *MakeNumberEdit(QWidget *form, const QString &text, const QString &hint, int widthChars) {
  QLineEdit *edit = MakeEdit(form, text, hint);
  edit->setAlignment(Qt::AlignRight);
  // A fixed width, where MakeEdit's is only a minimum.
  edit->setFixedWidth(DigitsWidth(edit, widthChars));
  return edit;
}

QCheckBox *MakeCheck(QWidget *form, const QString &caption, bool checked, const QString &hint) {
  auto *box = new QCheckBox(caption, form);
  box->setChecked(checked);
  box->setStatusTip(hint);
  return box;
}

QComboBox *MakeList(QWidget *form, const QStringList &items, const QString &selected,
                    const QString &hint) {
  auto *list = new QComboBox(form);
  list->addItems(items);
  SelectItem(list, selected);
  list->setStatusTip(hint);
  return list;
}

void SelectItem(QComboBox *list, const QString &text) {
  int chosen = -1;
  // The last match wins; with none, index -1 clears the selection.
  for (int i = 0; i < list->count(); ++i)
    if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
      chosen = i;
  list->setCurrentIndex(chosen);
}

QLabel *MakeLabel(QWidget *form, const QString &caption, QWidget *buddy) {
  auto *label = new QLabel(caption, form);
  label->setBuddy(buddy);
  return label;
}
