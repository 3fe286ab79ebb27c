/*
 * Builds the match command from a handle and the game terms, and asks for them in a dialog.
 * AskMatch adds a handle row only when no handle is given, then the shared game-term rows. On OK
 * it passes the typed or given handle to MatchCommand, which gives an empty command when the
 * handle trims to nothing.
 */
#include "dialogs/matchdialog.h"

#include "base/text.h"
#include "dialogs/formcontrols.h"
#include "dialogs/formdialog.h"
#include "dialogs/gameterms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

std::string MatchCommand(const std::string &handle, const QString &minutes,
                         const QString &increment, bool rated, const QString &colour) {
  // Trace: "bob", "5", "3", true and "White" give "match bob 5 3 r white"; a handle that Trim
  // leaves empty gives no command.
  const std::string name(Trim(handle));
  if (name.empty())
    return {};
  return "match " + name + " " + GameTermsWords(minutes, increment, rated, colour);
}

std::string AskMatch(QWidget *parent, const std::string &handle) {
  TFormDialog dialog(parent, QString::fromStdString(handle.empty() ? "Match" : "Match " + handle));
  auto *form = new QFormLayout;
  QLineEdit *name = nullptr;
  if (handle.empty()) {
    name = Named(MakeEdit(&dialog, {}, "The handle of the player to challenge", 12), "handle");
    form->addRow(MakeLabel(&dialog, "&Player", name), name);
  }
  const TGameTermsFields terms = AddGameTerms(&dialog, form);
  dialog.AddButton("OK", QDialogButtonBox::AcceptRole, TFormDialog::mrOk, {}, true);
  dialog.AddButton("Cancel", QDialogButtonBox::RejectRole, TFormDialog::mrCancel);
  dialog.LayOut(form);
  (name ? name : terms.Minutes)->setFocus();
  if (dialog.exec() != TFormDialog::mrOk)
    return {};
  return MatchCommand(name ? name->text().toStdString() : handle, terms.Minutes->text(),
                      terms.Increment->text(), terms.Rated->isChecked(),
                      terms.Colour->currentText());
}
