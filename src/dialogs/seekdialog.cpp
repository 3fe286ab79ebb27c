/*
 * Asks for a seek in a modal form and turns the answers into the server's seek command. The game
 * terms come from the shared AddGameTerms fields, and SeekCommand adds the two checkboxes as words
 * after them.
 */
#include "dialogs/seekdialog.h"

#include "dialogs/formcontrols.h"
#include "dialogs/formdialog.h"
#include "dialogs/gameterms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

std::string SeekCommand(const QString &minutes, const QString &increment, bool rated,
                        const QString &colour, bool formula, bool manual) {
  // manual comes before formula, so with both checked the command ends in "manual formula".
  return "seek " + GameTermsWords(minutes, increment, rated, colour) + (manual ? " manual" : "") +
         (formula ? " formula" : "");
}

std::string AskSeek(QWidget *parent) {
  TFormDialog dialog(parent, "Seek a game");
  auto *form = new QFormLayout;
  const TGameTermsFields terms = AddGameTerms(&dialog, form);
  QCheckBox *formula = Named(
      MakeCheck(&dialog, "Only players my &formula allows", false,
                "The server offers the seek only to players who pass your formula (\"set formula\")"),
      "formula");
  QCheckBox *manual =
      Named(MakeCheck(&dialog, "&Manual: I accept each player", false,
                      "A player who answers the seek sends you a challenge instead of starting "
                      "the game"),
            "manual");
  form->addRow(QString(), formula);
  form->addRow(QString(), manual);
  dialog.AddButton("Seek", QDialogButtonBox::AcceptRole, TFormDialog::mrOk, {}, true);
  dialog.AddButton("Cancel", QDialogButtonBox::RejectRole, TFormDialog::mrCancel);
  dialog.LayOut(form);
  terms.Minutes->setFocus();
  // Any result other than mrOk yields an empty string, which the caller reads as cancelled.
  if (dialog.exec() != TFormDialog::mrOk)
    return {};
  return SeekCommand(terms.Minutes->text(), terms.Increment->text(), terms.Rated->isChecked(),
                     terms.Colour->currentText(), formula->isChecked(), manual->isChecked());
}
