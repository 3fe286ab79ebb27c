#pragma once
// The "Play settings" dialog: how the engine answers challenges, pondering,
// the analysis it whispers or kibitzes, the command after each game, the
// PGN file of the user's games and what the account does when the engine
// fails for good. Edits a copy of the settings.

#include "dialogs/formdialog.h"
#include "services/settings.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The warning shown when an acceptance is switched off; empty when none was.
QString DeclineWarning(const TBotSettings &before, bool acceptRated, bool acceptUnrated);

class TPlayDialog : public TFormDialog {
public:
  // programFile: a PGN file name without a folder lies beside it.
  TPlayDialog(QWidget *parent, const TSettings &settings, std::string programFile);

  // The settings given, with the dialog's values.
  TSettings Result() const;

private:
  // Checks the PGN file, warns about declined challenges, closes with OK.
  void Confirm();

  QCheckBox *cbRated = nullptr;
  QCheckBox *cbUnrated = nullptr;
  QCheckBox *cbPonder = nullptr;
  QComboBox *cbKibitz = nullptr;
  QLineEdit *edAfterGame = nullptr;
  QLineEdit *edPgn = nullptr;
  QComboBox *cbEngineFails = nullptr;
  TSettings Settings;
  std::string ProgramFile;
};

// True on OK, with settings changed; Cancel leaves them as they were.
bool PlayDialog(QWidget *parent, TSettings &settings, const std::string &programFile);
