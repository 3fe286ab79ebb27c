/*
 * Shows the bot's per-pool statistics and its last games in two read-only tables, or only a
 * problem line when one is given. The games are kept so that double-clicking a row can close the
 * dialog and hand that game to OnOpenGame. FitTable sizes both tables to show every row and column
 * without scrolling.
 */
#include "dialogs/statisticsdialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// E.g. a rated pool of type "blitz" reads "rated blitz".
QString PoolName(const TPoolStats &pool) {
  return QString::fromStdString((pool.Rated ? "rated " : "unrated ") + pool.Type);
}

// A figure, or a dash where nothing was measured.
QString Figure(double value, int decimals, const char *unit = "") {
  // E.g. Figure(12.345, 1, " %") gives "12.3 %"; Figure(-1, 0, " ms") gives "-".
  return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals) + unit;
}

QTableWidget *NewTable(QWidget *parent, const char *name, const QStringList &heads, int rows) {
  auto *table = new QTableWidget(rows, int(heads.size()), parent);
  table->setObjectName(name);
  table->setHorizontalHeaderLabels(heads);
  table->verticalHeader()->hide();
  // Rows can be selected one at a time but not edited.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setWordWrap(false);
  return table;
}

// Cells from firstFigure on hold figures, set flush right.
void SetRow(QTableWidget *table, int row, const QStringList &cells, int firstFigure) {
  for (int column = 0; column < cells.size(); ++column) {
    auto *item = new QTableWidgetItem(cells[column]);
    // PoolTable passes 1, so all but the name align right; GameTable passes the column count, so
    // none do.
    if (column >= firstFigure)
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The table takes ownership of each item.
    table->setItem(row, column, item);
  }
}

// Tall enough for every row, wide enough for every column: the form never
// scrolls inside itself.
void FitTable(QTableWidget *table, int minimumRows) {
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // minimumRows keeps room for that many rows when there are fewer, e.g. five blank rows before
  // any game is stored.
  const int rows = std::max(table->rowCount(), minimumRows);
  const int rowHeight = table->verticalHeader()->defaultSectionSize();
  const int frame = 2 * table->frameWidth();
  // The header, each row at the default row height, and the frame on both sides.
  table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight + frame);
  table->setMinimumWidth(table->horizontalHeader()->length() + frame);
}

} // namespace

TStatisticsDialog::TStatisticsDialog(QWidget *parent, const std::vector<TPoolStats> &pools,
                                     std::vector<TStoredGame> games, const QString &problem)
    : TFormDialog(parent, "Statistics"), Games(std::move(games)) {
  auto *body = new QVBoxLayout;
  // A problem replaces both tables, so no game row exists to open.
  if (!problem.isEmpty()) {
    auto *line = new QLabel(problem, this);
    line->setObjectName("lblProblem");
    body->addWidget(line);
  } else {
    body->addWidget(new QLabel("Per pool", this));
    body->addWidget(PoolTable(pools));
    body->addWidget(new QLabel("The last games (double-click one to step through it)", this));
    body->addWidget(GameTable());
  }
  AddButton("Close", QDialogButtonBox::AcceptRole, mrOk, {}, true);
  LayOut(body);
}

QTableWidget *TStatisticsDialog::PoolTable(const std::vector<TPoolStats> &pools) {
  QTableWidget *table = NewTable(this, "pools",
                                 {"Pool", "Games", "Score", "Won", "Drawn", "Lost", "Lost on time",
                                  "Average lag", "Average depth"},
                                 int(pools.size()));
  for (size_t row = 0; row < pools.size(); ++row) {
    const TPoolStats &pool = pools[row];
    SetRow(table, int(row),
           {PoolName(pool), QString::number(pool.Games), Figure(pool.ScorePercent(), 1, " %"),
            QString::number(pool.Wins), QString::number(pool.Draws), QString::number(pool.Losses),
            QString::number(pool.TimeLosses), Figure(pool.AverageLagMs, 0, " ms"),
            Figure(pool.AverageDepth, 1)},
           1);
  }
  FitTable(table, 1);
  return table;
}

QTableWidget *TStatisticsDialog::GameTable() {
  QTableWidget *table =
      NewTable(this, "games", {"Started", "White", "Black", "Pool", "Result", "How it ended"},
               int(Games.size()));
  for (size_t row = 0; row < Games.size(); ++row) {
    const TStoredGame &game = Games[row];
    const QString started =
        QDateTime::fromSecsSinceEpoch(game.StartTime).toString("yyyy-MM-dd hh:mm");
    const QString pool = QString::fromStdString((game.Rated ? "rated " : "unrated ") + game.Type +
                                                " " + game.TimeControl);
    SetRow(table, int(row),
           {started, QString::fromStdString(game.White), QString::fromStdString(game.Black), pool,
            QString::fromStdString(game.Result.empty() ? "*" : game.Result),
            QString::fromStdString(game.Reason)},
           table->columnCount());
  }
  FitTable(table, 5);
  // cellDoubleClicked also passes the column, which the lambda ignores.
  connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row) { OpenGame(row); });
  return table;
}

void TStatisticsDialog::OpenGame(int row) {
  // Rows outside Games are ignored.
  if (row < 0 || row >= int(Games.size()))
    return;
  // The game is copied and the dialog closed before OnOpenGame runs; with no callback set, a
  // double-click only closes the dialog.
  const TStoredGame game = Games[size_t(row)];
  done(mrOk);
  if (OnOpenGame)
    OnOpenGame(game);
}
