/*
 * Edits the engine's play settings in a form and checks them before the dialog closes. The OK
 * button carries mrNone and runs Confirm, which checks the PGN path and warns when an accept
 * option is turned off, and only then closes with mrOk. Result copies the settings the dialog was
 * given and overwrites the fields the form edits. PlayDialog writes those back only after OK.
 */
#include "dialogs/playdialog.h"

#include "dialogs/formcontrols.h"
#include "dialogs/messagebox.h"
#include "dialogs/pathchecks.h"
#include "views/textconvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

namespace {

const char *const ChallengeHint = "Challenges of normal chess (lightning, blitz, standard); in a "
                                  "tournament they are accepted always";
constexpr int EditChars = 40;

} // namespace

// Only a change from accepting to declining counts: rated on before and off now, with unrated
// unchanged, gives "The engine will decline the rated challenges." followed by the tournament
// note.
QString DeclineWarning(const TBotSettings &before, bool acceptRated, bool acceptUnrated) {
  QString declined;
  if (before.AcceptRated && !acceptRated)
    declined = "rated";
  if (before.AcceptUnrated && !acceptUnrated)
    declined = declined.isEmpty() ? QString("unrated") : declined + " and unrated";
  if (declined.isEmpty())
    return {};
  // The carriage returns do not reach the screen, because the message box's Tidied removes them.
  return "The engine will decline the " + declined +
         " challenges.\r\n\r\nThe challenges of your opponents in a tournament you have joined "
         "are accepted always, whatever these options say.";
}

TPlayDialog::TPlayDialog(QWidget *parent, const TSettings &settings, std::string programFile)
    : TFormDialog(parent, "Play settings"), Settings(settings),
      ProgramFile(std::move(programFile)) {
  const TBotSettings &bot = Settings.Bot;
  cbRated =
      Named(MakeCheck(this, "Accept &rated challenges", bot.AcceptRated, ChallengeHint), "cbRated");
  cbUnrated = Named(MakeCheck(this, "Accept &unrated challenges", bot.AcceptUnrated, ChallengeHint),
                    "cbUnrated");
  cbPonder = Named(MakeCheck(this, "&Ponder next move", bot.Ponder,
                             "The engine thinks on the opponent's time, on the reply it expects"),
                   "cbPonder");
  const QStringList modes{"none", "whisper", "kibitz"};
  // Here and in Result, the item index stands for the TKibitz value, so the order of modes follows
  // that enum; value gives an empty text for an index out of range.
  cbKibitz = Named(MakeList(this, modes, modes.value(static_cast<int>(bot.Kibitz)),
                            "After each move of the engine: its score, depth, time and line"),
                   "cbKibitz");
  edAfterGame = Named(MakeEdit(this, Q(bot.AfterGame),
                               "Sent after each game of the engine, e.g. \"rematch\" or \"seek 5 "
                               "0\"; empty: nothing",
                               EditChars),
                      "edAfterGame");
  edPgn =
      Named(MakeEdit(this, Q(Settings.PgnPath),
                     "The games of the engine are added to this file; empty: not saved", EditChars),
            "edPgn");
  const QStringList failures{"resign (abort before the second move)", "wait in the game"};
  cbEngineFails = Named(
      MakeList(this, failures, failures.value(static_cast<int>(bot.WhenEngineFails)),
               "When the engine fails for good (three restarts in ten minutes, or it will not "
               "start)"),
      "cbEngineFails");

  auto *form = new QFormLayout;
  form->addRow(QString(), cbRated);
  form->addRow(QString(), cbUnrated);
  form->addRow(QString(), cbPonder);
  form->addRow(MakeLabel(this, "&Analysis", cbKibitz), cbKibitz);
  form->addRow(MakeLabel(this, "After &game", edAfterGame), edAfterGame);
  form->addRow(MakeLabel(this, "P&GN file", edPgn), edPgn);
  form->addRow(MakeLabel(this, "Engine &fails", cbEngineFails), cbEngineFails);
  QPushButton *ok = AddButton("OK", QDialogButtonBox::AcceptRole, mrNone, {}, true);
  AddButton("Cancel", QDialogButtonBox::RejectRole, mrCancel);
  // Confirm decides whether the dialog closes, and a failed check leaves it open with the focus on
  // the PGN edit.
  connect(ok, &QPushButton::clicked, this, &TPlayDialog::Confirm);
  LayOut(form);
}

void TPlayDialog::Confirm() {
  const std::string pgn = edPgn->text().trimmed().toStdString();
  if (!pgn.empty()) {
    std::filesystem::path path(pgn);
    // A bare file name is taken relative to the program file's folder; a path that has a folder
    // part is checked as given.
    if (!path.has_parent_path())
      path = std::filesystem::path(ProgramFile).parent_path() / path;
    const std::string problem = CheckPgnFile(path.string());
    if (!problem.empty()) {
      ShowMessageBox(this, "Play settings", Q(problem), false);
      edPgn->setFocus();
      return;
    }
  }
  const QString warning =
      DeclineWarning(Settings.Bot, cbRated->isChecked(), cbUnrated->isChecked());
  if (!warning.isEmpty())
    ShowMessageBox(this, "Play settings", warning, false);
  done(mrOk);
}

TSettings TPlayDialog::Result() const {
  TSettings result = Settings;
  TBotSettings &bot = result.Bot;
  bot.AcceptRated = cbRated->isChecked();
  bot.AcceptUnrated = cbUnrated->isChecked();
  bot.Ponder = cbPonder->isChecked();
  // The clamp turns an index of -1 (no selection) or one beyond the list into a valid enum value.
  bot.Kibitz = static_cast<TKibitz>(std::clamp(cbKibitz->currentIndex(), 0, 2));
  bot.AfterGame = edAfterGame->text().trimmed().toStdString();
  bot.WhenEngineFails =
      static_cast<TEngineFailure>(std::clamp(cbEngineFails->currentIndex(), 0, 1));
  result.PgnPath = edPgn->text().trimmed().toStdString();
  return result;
}

bool PlayDialog(QWidget *parent, TSettings &settings, const std::string &programFile) {
  TPlayDialog dialog(parent, settings, programFile);
  if (dialog.exec() != TPlayDialog::mrOk)
    return false;
  // Cancel, Escape and the close button leave settings untouched.
  settings = dialog.Result();
  return true;
}
