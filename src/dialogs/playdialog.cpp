#include "dialogs/playdialog.h"

#include "dialogs/messagebox.h"
#include "dialogs/pathchecks.h"
#include "views/textconvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

namespace {

const char *const ChallengeHint = "Challenges of normal chess (lightning, blitz, standard); in a "
                                  "tournament they are accepted always";

} // namespace

QString DeclineWarning(const TBotSettings &before, bool acceptRated, bool acceptUnrated) {
  QString declined;
  if (before.AcceptRated && !acceptRated)
    declined = "rated";
  if (before.AcceptUnrated && !acceptUnrated)
    declined = declined.isEmpty() ? QString("unrated") : declined + " and unrated";
  if (declined.isEmpty())
    return {};
  return "The engine will decline the " + declined +
         " challenges.\r\n\r\nThe challenges of your opponents in a tournament you have joined "
         "are accepted always, whatever these options say.";
}

TPlayDialog::TPlayDialog(QWidget *parent, const TSettings &settings, std::string programFile)
    : TOstrelDialog(parent, "Play settings", 60, 9), Settings(settings),
      ProgramFile(std::move(programFile)) {
  const TBotSettings &bot = Settings.Bot;
  cbRated =
      AddCheckBox(this, 16, 1, 40, "Accept &rated challenges", bot.AcceptRated, ChallengeHint);
  cbUnrated =
      AddCheckBox(this, 16, 2, 40, "Accept &unrated challenges", bot.AcceptUnrated, ChallengeHint);
  cbPonder = AddCheckBox(this, 16, 3, 40, "&Ponder next move", bot.Ponder,
                         "The engine thinks on the opponent's time, on the reply it expects");
  const QStringList modes{"none", "whisper", "kibitz"};
  cbKibitz = AddComboBox(this, 16, 4, 14, modes, modes.value(static_cast<int>(bot.Kibitz)),
                         "After each move of the engine: its score, depth, time and line");
  AddLabelFor(this, 3, 4, "&Analysis", cbKibitz);
  edAfterGame = AddEdit(this, 16, 5, 40, Q(bot.AfterGame),
                        "Sent after each game of the engine, e.g. \"rematch\" or \"seek 5 0\"; "
                        "empty: nothing");
  AddLabelFor(this, 3, 5, "After &game", edAfterGame);
  edPgn = AddEdit(this, 16, 6, 40, Q(Settings.PgnPath),
                  "The games of the engine are added to this file; empty: not saved");
  AddLabelFor(this, 3, 6, "P&GN file", edPgn);
  QPushButton *ok = AddButton(this, 17, 8, 12, "OK", mrNone, {}, true);
  AddButton(this, 31, 8, 12, "Cancel", mrCancel, {}, false);
  connect(ok, &QPushButton::clicked, this, &TPlayDialog::Confirm);
}

void TPlayDialog::Confirm() {
  const std::string pgn = edPgn->text().trimmed().toStdString();
  if (!pgn.empty()) {
    std::filesystem::path path(pgn);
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
  bot.Kibitz = static_cast<TKibitz>(std::clamp(cbKibitz->currentIndex(), 0, 2));
  bot.AfterGame = edAfterGame->text().trimmed().toStdString();
  result.PgnPath = edPgn->text().trimmed().toStdString();
  return result;
}

bool PlayDialog(QWidget *parent, TSettings &settings, const std::string &programFile) {
  TPlayDialog dialog(parent, settings, programFile);
  if (dialog.exec() != TOstrelDialog::mrOk)
    return false;
  settings = dialog.Result();
  return true;
}
