#pragma once
// The lobby beside the chats: the seeks (a graph and a table, live from the
// seek lines), the games of the last "games" and the players of the last
// "who", each listing refreshed on demand. A double-click (or a click on the
// graph) sends the server command of the row: play, observe or finger.
// Until the server sent a list, its page shows a note instead.

#include "ics/lobby.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class TLobbyRowsModel;
class TSeekGraph;

class TLobbyTab : public QWidget {
public:
  explicit TLobbyTab(QWidget *parent);

  // A server line: the lists it changes are shown; a page that is not in
  // front is rebuilt when it comes to the front.
  void TakeEvent(const TIcsEvent &event);
  // The connection ended: what the server said no longer holds.
  void Forget();
  // Seek lines reach the graph and the seek table at most every
  // FlushIntervalMs: the main loop calls Flush and wakes at FlushDueMs (-1:
  // nothing waits).
  void Flush(int64_t nowMs);
  int64_t FlushDueMs() const;
  static constexpr int64_t FlushIntervalMs = 1000;
  const TLobby &Lists() const { return Lobby; }

  TSeekGraph &Graph() const { return *SeekGraph; }
  QTabWidget &Pages() const { return *PageTabs; }
  QTableView &SeekTable() const { return *SeekView; }
  QTableView &GameTable() const { return *GameView; }
  QTableView &PlayerTable() const { return *PlayerView; }
  QPushButton &RefreshGames() const { return *GamesButton; }
  QPushButton &RefreshPlayers() const { return *PlayersButton; }
  QLabel &GamesNote() const { return *GamesLabel; }
  QLabel &PlayersNote() const { return *PlayersLabel; }

  // A command for the server ("play 12", "observe 7", "finger Anna").
  std::function<void(const std::string &command)> OnCommand;
  // A listing asked for by a Refresh ("games", "who").
  std::function<void(const std::string &command, TListingKind kind)> OnAskListing;

protected:
  void showEvent(QShowEvent *event) override;

private:
  QWidget *MakeSeeksPage();
  QWidget *MakeListPage(QTableView *&view, TLobbyRowsModel *model, QPushButton *&button,
                        QLabel *&note, TListingKind kind, const char *hint,
                        std::initializer_list<int> nameColumns);
  QTableView *MakeTable(QWidget *parent, TLobbyRowsModel *model, const char *hint,
                        std::initializer_list<int> nameColumns);
  void Send(const std::string &command);
  void ListsChanged(int changes);
  void RefreshShown();
  void UpdateNotes();
  void UpdateSeekRows();

  TLobby Lobby;
  int Stale = 0;              // TLobbyChange bits of lists not yet shown
  std::set<int> PendingSeeks; // seek indexes changed since the last flush
  std::vector<int> LeftRows;  // seeks that went, their rows kept for one flush
  bool GraphPending = false;
  int64_t LastFlushMs = 0;
  bool RefreshPosted = false; // a rebuild waits for the end of this batch of lines
  QTabWidget *PageTabs;
  TLobbyRowsModel *SeekModel, *GameModel, *PlayerModel;
  TSeekGraph *SeekGraph = nullptr;
  QTableView *SeekView = nullptr, *GameView = nullptr, *PlayerView = nullptr;
  QPushButton *GamesButton = nullptr, *PlayersButton = nullptr;
  QLabel *GamesLabel = nullptr, *PlayersLabel = nullptr;
};
