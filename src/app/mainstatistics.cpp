// Game > Statistics and the stored games it opens in read-only tabs.

#include "app/gametabs.h"
#include "app/mainform.h"
#include "app/recordedgames.h"
#include "dialogs/statisticsdialog.h"
#include "program/storedpgn.h"
#include "store/statistics.h"
#include "store/storedgames.h"

namespace {

// Empty while the store is open, so the dialog shows no problem; otherwise the store's own problem
// text, or a fixed message when the store gives none.
QString StoreProblem(const TGameStore &store) {
  if (store.IsOpen())
    return {};
  if (!store.Problem().empty())
    return QString::fromStdString(store.Problem());
  return "No game store is in use, so there are no statistics.";
}

} // namespace

// The dialog is built with the pool statistics and up to StatisticsGameCount stored games, both
// read from the store at this moment, and the store problem text; a game opened in the dialog
// comes back through OpenStoredGame.
std::unique_ptr<TStatisticsDialog> TMainForm::BuildStatistics() {
  TGameStore &store = Core.Store();
  auto dialog = std::make_unique<TStatisticsDialog>(
      this, PoolStatistics(store, 0), StoredGames(store, {0, {}, StatisticsGameCount}),
      StoreProblem(store));
  dialog->OnOpenGame = [this](const TStoredGame &game) { OpenStoredGame(game); };
  return dialog;
}

void TMainForm::DoStatistics() {
  BuildStatistics()->exec();
}

// Recorded keeps the opened game alive after this returns. When loading fails only the status line
// reports the reason; otherwise the game gets a tab, is selected and is shown on the board.
void TMainForm::OpenStoredGame(const TStoredGame &stored) {
  std::string error;
  const std::string pgn = StoredGamePgn(Core.Store(), stored);
  TIcsGame *game = Recorded.Open(Core.Session(), stored, pgn, error);
  if (!game) {
    SetStatusMessage("The stored game cannot be shown: " + error, true);
    return;
  }
  Games->Show(*game);
  Games->Select(game);
  ShowCurrentTab();
}
