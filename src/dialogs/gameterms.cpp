/*
 * Builds the four game-term rows (minutes, increment, rated, colour) into a caller's form and
 * turns their values into the words a server command ends with. AddGameTerms returns the controls
 * it made so the caller can read them after the dialog closes. GameTermsWords reads those values
 * either from the controls or from plain texts.
 */
#include "dialogs/gameterms.h"

#include "dialogs/formcontrols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *NumberEdit(QWidget *form, const char *text, const char *hint) {
  QLineEdit *edit = MakeNumberEdit(form, text, hint, 5);
  // The validator keeps typing within 0..999, but an empty or partial entry can still remain, and
  // NumberOr turns it into the default.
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

// Parses the trimmed text in base 10; a failed parse or a negative value gives fallback, so " 7 "
// gives 7, while "" or "-3" gives fallback.
int NumberOr(const QString &text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok && value >= 0 ? value : fallback;
}

} // namespace

TGameTermsFields AddGameTerms(QWidget *dialog, QFormLayout *form) {
  TGameTermsFields fields;
  fields.Minutes = NumberEdit(dialog, "2", "Minutes on each clock");
  fields.Increment = NumberEdit(dialog, "1", "Seconds added after each move");
  fields.Rated = MakeCheck(dialog, "&Rated", true, "The game counts for the ratings");
  fields.Colour = Named(MakeList(dialog, {"Either", "White", "Black"}, "Either",
                                 "The colour you ask to play; Either leaves it to the server"),
                        "colour");
  form->addRow(MakeLabel(dialog, "&Minutes", fields.Minutes),
               WithUnit(dialog, fields.Minutes, "min"));
  form->addRow(MakeLabel(dialog, "&Increment", fields.Increment),
               WithUnit(dialog, fields.Increment, "s per move"));
  form->addRow(MakeLabel(dialog, "C&olour", fields.Colour), fields.Colour);
  // The empty label puts the check box in the field column, in line with the controls above it.
  form->addRow(QString(), fields.Rated);
  return fields;
}

std::string GameTermsWords(const QString &minutes, const QString &increment, bool rated,
                           const QString &colour) {
  // Trace: minutes "5", increment "", rated false and colour "Either" give "5 1 u"; "Either"
  // matches neither branch, so no colour word follows.
  std::string words = std::to_string(NumberOr(minutes, 2)) + " " +
                      std::to_string(NumberOr(increment, 1)) + (rated ? " r" : " u");
  if (colour.compare("White", Qt::CaseInsensitive) == 0)
    words += " white";
  else if (colour.compare("Black", Qt::CaseInsensitive) == 0)
    words += " black";
  return words;
}

std::string GameTermsWords(const TGameTermsFields &fields) {
  return GameTermsWords(fields.Minutes->text(), fields.Increment->text(),
                        fields.Rated->isChecked(), fields.Colour->currentText());
}
