#pragma once
// Game > Statistics: the account's figures per pool (type x rated) and its
// latest games, as the game store holds them. A double-click on a game hands
// it to the owner (to be opened in a tab) and closes the form.

#include "dialogs/formdialog.h"
#include "store/statistics.h"
#include "store/storedgames.h"

#include <functional>
#include <vector>

class QTableWidget;

// How many of the latest games the form lists.
constexpr int StatisticsGameCount = 20;

class TStatisticsDialog : public TFormDialog {
public:
  // problem: one line on why there is no store to read; empty when there is.
  TStatisticsDialog(QWidget *parent, const std::vector<TPoolStats> &pools,
                    std::vector<TStoredGame> games, const QString &problem);

  std::function<void(const TStoredGame &game)> OnOpenGame;

private:
  QTableWidget *PoolTable(const std::vector<TPoolStats> &pools);
  QTableWidget *GameTable();
  void OpenGame(int row);

  std::vector<TStoredGame> Games;
};
