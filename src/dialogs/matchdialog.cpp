#include "dialogs/matchdialog.h"

#include "dialogs/formcontrols.h"
#include "dialogs/formdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *NumberEdit(QWidget *form, const char *text, const char *hint) {
  QLineEdit *edit = MakeNumberEdit(form, text, hint, 5);
  edit->setValidator(new QIntValidator(0, 999, edit));
  return edit;
}

// The edit followed by its unit.
QLayout *WithUnit(QWidget *form, QLineEdit *edit, const char *unit) {
  auto *row = new QHBoxLayout;
  row->addWidget(edit);
  row->addWidget(new QLabel(unit, form));
  row->addStretch();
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
  TFormDialog dialog(parent, QString::fromStdString("Match " + handle));
  QLineEdit *minutes = NumberEdit(&dialog, "2", "Minutes on each clock");
  QLineEdit *increment = NumberEdit(&dialog, "1", "Seconds added after each move");
  QCheckBox *rated = MakeCheck(&dialog, "&Rated", true, "The game counts for the ratings");
  auto *form = new QFormLayout;
  form->addRow(MakeLabel(&dialog, "&Minutes", minutes), WithUnit(&dialog, minutes, "min"));
  form->addRow(MakeLabel(&dialog, "&Increment", increment),
               WithUnit(&dialog, increment, "s per move"));
  form->addRow(QString(), rated);
  dialog.AddButton("OK", QDialogButtonBox::AcceptRole, TFormDialog::mrOk, {}, true);
  dialog.AddButton("Cancel", QDialogButtonBox::RejectRole, TFormDialog::mrCancel);
  dialog.LayOut(form);
  minutes->setFocus();
  if (dialog.exec() != TFormDialog::mrOk)
    return {};
  return MatchCommand(handle, minutes->text(), increment->text(), rated->isChecked());
}
