/*
 * Shows the lobby's three lists on tab pages and keeps them in step with server events. Each event
 * goes to the TLobby, which returns bits for the lists it changed. Seek-only changes to an
 * up-to-date seek table collect in PendingSeeks and reach the table and graph through Flush, at
 * most once per FlushIntervalMs. Any other change marks the lists in Stale and posts one
 * zero-delay rebuild of the page in front. A double-click maps the sorted view row back to its
 * model row and sends that row's Command.
 */
#include "app/lobbytab.h"

#include "app/lobbyrows.h"
#include "views/seekgraph.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

namespace {

enum TPage { pgSeeks, pgGames, pgPlayers };

// 1 with "game"/"games" gives "1 game", while 0 or 5 give "0 games" or "5 games".
QString CountNote(size_t count, const char *one, const char *many) {
  return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}

} // namespace

TLobbyTab::TLobbyTab(QWidget *parent)
    : QWidget(parent), PageTabs(new QTabWidget(this)),
      SeekModel(new TLobbyRowsModel(this, SeekHeaders())),
      GameModel(new TLobbyRowsModel(this, GameHeaders())),
      PlayerModel(new TLobbyRowsModel(this, PlayerHeaders())) {
  setObjectName("lobby");
  PageTabs->setDocumentMode(true);
  PageTabs->addTab(MakeSeeksPage(), "Seeks");
  PageTabs->addTab(MakeListPage(GameView, GameModel, GamesButton, GamesLabel, lkGames,
                                "Double-click a game to observe it", {1, 3}),
                   "Games");
  PageTabs->addTab(MakeListPage(PlayerView, PlayerModel, PlayersButton, PlayersLabel, lkPlayers,
                                "Double-click a player to see their finger notes", {0}),
                   "Players");
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageTabs);
  // Switching pages rebuilds the page now in front if its list changed while it was behind.
  connect(PageTabs, &QTabWidget::currentChanged, this, [this] { RefreshShown(); });
  // All lists start stale, so each page is built the first time it comes to the front. UpdateNotes
  // needs the graph and labels made above.
  Stale = lcSeeks | lcGames | lcPlayers;
  UpdateNotes();
}

QWidget *TLobbyTab::MakeSeeksPage() {
  auto *split = new QSplitter(Qt::Horizontal);
  SeekGraph = new TSeekGraph(split);
  // The graph gets a pointer into Lobby's seeks rather than a copy of them.
  SeekGraph->SetSeeks(&Lobby.Seeks());
  SeekGraph->OnSeekClicked = [this](int index) { Send("play " + std::to_string(index)); };
  SeekView = MakeTable(split, SeekModel, "Double-click a seek to play it", {1});
  split->addWidget(SeekGraph);
  split->addWidget(SeekView);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  return split;
}

QWidget *TLobbyTab::MakeListPage(QTableView *&view, TLobbyRowsModel *model, QPushButton *&button,
                                 QLabel *&note, TListingKind kind, const char *hint,
                                 std::initializer_list<int> nameColumns) {
  auto *page = new QWidget;
  button = new QPushButton("Refresh", page);
  // Any kind other than lkGames refreshes with "who".
  const char *command = kind == lkGames ? "games" : "who";
  button->setStatusTip(QString("Ask the server for the list again (\"%1\")").arg(command));
  connect(button, &QPushButton::clicked, this, [this, command, kind] {
    if (OnAskListing)
      OnAskListing(command, kind);
  });
  note = new QLabel(page);
  note->setWordWrap(true);
  view = MakeTable(page, model, hint, nameColumns);
  auto *top = new QHBoxLayout;
  top->addWidget(note, 1);
  top->addWidget(button);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(top);
  layout->addWidget(view, 1);
  return page;
}

QTableView *TLobbyTab::MakeTable(QWidget *parent, TLobbyRowsModel *model, const char *hint,
                                 std::initializer_list<int> nameColumns) {
  auto *proxy = new QSortFilterProxyModel(this);
  proxy->setSourceModel(model);
  // Sorting reads the per-cell keys from Qt::UserRole, so ratings sort by number and text ignores
  // case.
  proxy->setSortRole(Qt::UserRole);
  auto *view = new QTableView(parent);
  view->setModel(proxy);
  view->setSortingEnabled(true);
  // Column -1 leaves rows in model order until a header is clicked.
  view->sortByColumn(-1, Qt::AscendingOrder);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Numbers and words like "examining" fit the default, names a handle with its titles.
  view->horizontalHeader()->setDefaultSectionSize(
      view->fontMetrics().horizontalAdvance("examining00"));
  for (int column : nameColumns)
    view->horizontalHeader()->resizeSection(
        column, view->fontMetrics().horizontalAdvance("Handle_1234(C)"));
  view->horizontalHeader()->setStretchLastSection(true);
  view->setStatusTip(hint);
  connect(view, &QTableView::doubleClicked, this, [this, proxy, model](const QModelIndex &index) {
    // After sorting, the view row is a proxy row, so it is mapped to the source before the model
    // row is read.
    if (const TLobbyRow *row = model->Row(proxy->mapToSource(index).row()))
      Send(row->Command);
  });
  return view;
}

void TLobbyTab::Send(const std::string &command) {
  // Empty commands and an unset OnCommand are dropped.
  if (OnCommand && !command.empty())
    OnCommand(command);
}

void TLobbyTab::TakeEvent(const TIcsEvent &event) {
  // The fast path below needs three things: only seeks changed, the seek table already shows the
  // lobby, and the event is not a clear, which touches every seek. Anything else falls through to
  // a full rebuild.
  const int changes = Lobby.Take(event);
  if (changes == lcNone)
    return;
  // A busy server sends twenty seek lines a second: the table already
  // showing the seeks follows by single rows, and the graph and the table
  // are repainted a few times a second rather than for every line.
  if (changes == lcSeeks && !(Stale & lcSeeks) && event.Kind != ieSeekClear) {
    // A seek line names one index; any other seek event adds the indexes in its Removed list.
    if (event.Kind == ieSeek)
      PendingSeeks.insert(event.SeekIndex);
    else
      PendingSeeks.insert(event.Removed.begin(), event.Removed.end());
    GraphPending = true;
    return;
  }
  ListsChanged(changes);
}

int64_t TLobbyTab::FlushDueMs() const {
  // Rows left by vanished seeks also count as waiting, so a flush comes even without new lines. A
  // last flush at 5000 ms makes the next due at 6000.
  return PendingSeeks.empty() && !GraphPending && LeftRows.empty() ? -1
                                                                   : LastFlushMs + FlushIntervalMs;
}

void TLobbyTab::Flush(int64_t nowMs) {
  // A call before the due time changes nothing, so the main loop may call it on any wake-up.
  if (FlushDueMs() < 0 || nowMs < FlushDueMs())
    return;
  LastFlushMs = nowMs;
  UpdateSeekRows();
  SeekGraph->SeeksChanged(PendingSeeks);
  PendingSeeks.clear();
  GraphPending = false;
  UpdateNotes();
}

// A table that changes its length is laid out and painted again whole, so a
// new seek takes the row of one that went, and the row of a seek that went
// waits one flush for a new one before it is removed: a busy lobby's table
// then changes only the rows that changed.
void TLobbyTab::UpdateSeekRows() {
  // A moved-from vector is only valid but unspecified, hence the clear.
  std::vector<int> freed = std::move(LeftRows); // kept since the last flush
  LeftRows.clear();
  std::vector<int> gone;
  std::vector<const TLobbySeek *> came;
  for (int index : PendingSeeks) {
    // An index pending again leaves freed. If its seek returned, PutRow updates the row. If it is
    // still gone, the row rejoins as newly gone and waits once more.
    std::erase(freed, index);
    const auto seek = Lobby.Seeks().find(index);
    if (seek == Lobby.Seeks().end()) {
      if (SeekModel->HasKey(index))
        gone.push_back(index);
    } else if (SeekModel->HasKey(index)) {
      SeekModel->PutRow(SeekRow(seek->second));
    } else {
      came.push_back(&seek->second);
    }
  }
  // Freed lists last flush's leftovers first, then this flush's; waited marks the boundary.
  const size_t waited = freed.size();
  freed.insert(freed.end(), gone.begin(), gone.end());
  size_t next = 0;
  // New seeks take freed rows in order. Suppose 12 was left last time, 15 went now, and 20 and 21
  // came: 20 overwrites row 12 and 21 row 15. If only 20 came, 15 waits in LeftRows. If none came,
  // 12 is removed and 15 waits.
  for (const TLobbySeek *seek : came)
    SeekModel->PutRow(SeekRow(*seek), next < freed.size() ? freed[next++] : -1);
  for (; next < freed.size(); ++next) {
    // Rows that already waited one flush are removed; this flush's are kept for the next.
    if (next < waited)
      SeekModel->RemoveKey(freed[next]);
    else
      LeftRows.push_back(freed[next]);
  }
}

void TLobbyTab::Forget() {
  // Nothing was heard, so there is nothing to clear or redraw.
  if (!Lobby.SeeksHeard() && !Lobby.GamesHeard() && !Lobby.PlayersHeard())
    return;
  Lobby.Clear();
  // Single-row work is dropped, since the rebuild starts from the emptied lobby.
  PendingSeeks.clear();
  LeftRows.clear();
  GraphPending = false;
  ListsChanged(lcSeeks | lcGames | lcPlayers);
}

// Lines come in batches: the table is rebuilt once after the batch, not per line.
void TLobbyTab::ListsChanged(int changes) {
  Stale |= changes;
  if (changes & lcSeeks)
    SeekGraph->update();
  UpdateNotes();
  // When hidden, showEvent rebuilds later. When a rebuild is already posted, it will see these
  // changes too.
  if (!isVisible() || RefreshPosted)
    return;
  RefreshPosted = true;
  // A zero-delay timer runs after the events already queued, so a batch of lines costs one
  // rebuild.
  QTimer::singleShot(0, this, [this] {
    RefreshPosted = false;
    RefreshShown();
  });
}

void TLobbyTab::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  RefreshShown();
}

// Only the page in front is rebuilt: a busy seek list costs nothing while
// the games or the chats are shown.
void TLobbyTab::RefreshShown() {
  const int page = PageTabs->currentIndex();
  if (page == pgSeeks && (Stale & lcSeeks)) {
    // A full rebuild supersedes any single-row work still waiting, which is dropped with it.
    SeekModel->SetRows(SeekRows(Lobby));
    PendingSeeks.clear();
    LeftRows.clear();
    Stale &= ~lcSeeks;
  } else if (page == pgGames && (Stale & lcGames)) {
    GameModel->SetRows(GameRows(Lobby));
    Stale &= ~lcGames;
  } else if (page == pgPlayers && (Stale & lcPlayers)) {
    PlayerModel->SetRows(PlayerRows(Lobby));
    Stale &= ~lcPlayers;
  }
}

void TLobbyTab::UpdateNotes() {
  SeekGraph->SetNote(Lobby.SeeksHeard() ? "No seeks at the moment"
                                        : "The server has sent no seeks yet");
  GamesLabel->setText(Lobby.GamesHeard() ? CountNote(Lobby.Games().size(), "game", "games")
                                         : "Refresh asks the server for the games in progress");
  PlayersLabel->setText(Lobby.PlayersHeard()
                            ? CountNote(Lobby.Players().size(), "player", "players")
                            : "Refresh asks the server who is logged in");
}
