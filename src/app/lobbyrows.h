#pragma once
// The rows of the lobby's tables: one generic table model over rows of text
// (with a sort key per cell and the server command a double-click sends),
// and the builders that turn the lobby's lists into such rows.

#include "ics/lobby.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <string>
#include <vector>

struct TLobbyRow {
  QStringList Cells;
  std::vector<QVariant> SortKeys; // one per cell
  std::string Command;            // what a double-click sends
  bool Computer = false;
  int Key = 0; // a seek's index
};

class TLobbyRowsModel : public QAbstractTableModel {
public:
  TLobbyRowsModel(QObject *parent, QStringList headers);

  void SetRows(std::vector<TLobbyRow> rows);
  // One row by its key: replaced in place, or put in the place of the row of
  // replacedKey (a row that goes), or added at the end; removed.
  void PutRow(TLobbyRow row, int replacedKey = -1);
  void RemoveKey(int key);
  bool HasKey(int key) const;
  const TLobbyRow *Row(int row) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QStringList Headers;
  std::vector<TLobbyRow> Rows;
};

QStringList SeekHeaders();
QStringList GameHeaders();
QStringList PlayerHeaders();
TLobbyRow SeekRow(const TLobbySeek &seek);
std::vector<TLobbyRow> SeekRows(const TLobby &lobby);
std::vector<TLobbyRow> GameRows(const TLobby &lobby);
std::vector<TLobbyRow> PlayerRows(const TLobby &lobby);
