#include "dialogs/matchdialog.h"

#include "dialogs/styleform.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *NumberEdit(QDialog *dialog, const char *text, const char *hint) {
  auto *edit = new QLineEdit(text, dialog);
  edit->setValidator(new QIntValidator(0, 999, edit));
  edit->setStatusTip(hint);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance("00000") * 2);
  return edit;
}

// The edit followed by its unit.
QWidget *WithUnit(QDialog *dialog, QLineEdit *edit, const char *unit) {
  auto *row = new QWidget(dialog);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  layout->addWidget(new QLabel(unit, row));
  layout->addStretch();
  return row;
}

} // namespace

std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated) {
  bool ok = false;
  int m = minutes.trimmed().toInt(&ok, 10);
  if (!ok)
    m = 2;
  int inc = increment.trimmed().toInt(&ok, 10);
  if (!ok)
    inc = 1;
  return "match " + handle + " " + std::to_string(m) + " " + std::to_string(inc) +
         (rated ? " r" : " u");
}

std::string AskMatch(QWidget *parent, const std::string &handle) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString("Match " + handle));
  QLineEdit *minutes = NumberEdit(&dialog, "2", "Minutes on each clock");
  QLineEdit *increment = NumberEdit(&dialog, "1", "Seconds added after each move");
  auto *rated = new QCheckBox("&Rated", &dialog);
  rated->setChecked(true);
  rated->setStatusTip("The game counts for the ratings");
  auto *form = new QFormLayout;
  form->addRow("&Minutes", WithUnit(&dialog, minutes, "min"));
  form->addRow("&Increment", WithUnit(&dialog, increment, "s per move"));
  form->addRow("", rated);
  qobject_cast<QLabel *>(form->labelForField(form->itemAt(0, QFormLayout::FieldRole)->widget()))
      ->setBuddy(minutes);
  qobject_cast<QLabel *>(form->labelForField(form->itemAt(1, QFormLayout::FieldRole)->widget()))
      ->setBuddy(increment);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto *layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  StyleForm(&dialog);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return MatchCommand(handle, minutes->text(), increment->text(), rated->isChecked());
}
