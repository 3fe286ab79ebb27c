/*
 * Turns the lobby's seeks, games and players into rows of display text, each cell paired with a
 * sort key, and serves them through TLobbyRowsModel. The Add helpers keep Cells and SortKeys the
 * same length, and data hands a cell's key out under Qt::UserRole for a sorting proxy. Seek rows
 * carry their index as Key, which PutRow, RemoveKey and HasKey match so that single seeks can
 * change without a rebuild. Game and player rows leave Key at 0.
 */
#include "app/lobbyrows.h"

#include "base/text.h"
#include "views/palette.h"
#include "views/textconvert.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace {

// A rating sorts by its number; guests and the unrated below everyone.
int RatingKey(const std::string &rating) {
  // Only the leading digits go to ToInt. For "1850E" that is "1850". An all-digit rating is taken
  // whole, since npos keeps the full string. A rating starting with a non-digit, such as "----",
  // leaves an empty string, with -1 as the fallback given.
  return ToInt(rating.substr(0, rating.find_first_not_of("0123456789")), -1);
}

void Add(TLobbyRow &row, const QString &text, QVariant key) {
  row.Cells.push_back(text);
  row.SortKeys.push_back(std::move(key));
}

// Text sorts by its lower-case form, so "bob" and "Bob" sort together.
void AddText(TLobbyRow &row, const QString &text) {
  Add(row, text, text.toLower());
}

// Numbers keep an int key so that 9 sorts before 10, which their text would not.
void AddNumber(TLobbyRow &row, int value) {
  Add(row, QString::number(value), value);
}

// A letter not in the table, an empty one included, gives "other".
const char *GameTypeName(const std::string &letter) {
  static const std::pair<const char *, const char *> names[] = {
      {"b", "blitz"},    {"l", "lightning"}, {"s", "standard"},   {"u", "untimed"},
      {"w", "wild"},     {"z", "crazyhouse"}, {"B", "bughouse"},  {"L", "losers"},
      {"S", "suicide"},  {"x", "atomic"},     {"n", "nonstandard"}, {"e", "examined"}};
  for (const auto &[code, name] : names)
    if (letter == code)
      return name;
  return "other";
}

// Any status character not listed, a space included, reads as "open".
const char *StatusName(char status) {
  switch (status) {
  case '^': return "playing";
  case '#': return "examining";
  case '~': return "simul";
  case '&': return "tournament";
  case ':': return "closed";
  case '.': return "idle";
  default: return "open";
  }
}

} // namespace

TLobbyRowsModel::TLobbyRowsModel(QObject *parent, QStringList headers)
    : QAbstractTableModel(parent), Headers(std::move(headers)) {}

void TLobbyRowsModel::SetRows(std::vector<TLobbyRow> rows) {
  beginResetModel();
  Rows = std::move(rows);
  endResetModel();
}

// The row's own key is looked up first, and replacedKey picks a row to overwrite only when that
// key is absent. An overwrite keeps the vector's length and reports one dataChanged over the row's
// columns. When neither key matches, the row is appended with an insert notice.
void TLobbyRowsModel::PutRow(TLobbyRow row, int replacedKey) {
  auto same = std::find_if(Rows.begin(), Rows.end(),
                           [&row](const TLobbyRow &each) { return each.Key == row.Key; });
  if (same == Rows.end() && replacedKey >= 0)
    same = std::find_if(Rows.begin(), Rows.end(),
                        [replacedKey](const TLobbyRow &each) { return each.Key == replacedKey; });
  if (same != Rows.end()) {
    *same = std::move(row);
    const int at = int(same - Rows.begin());
    dataChanged(index(at, 0), index(at, columnCount() - 1));
    return;
  }
  beginInsertRows({}, rowCount(), rowCount());
  Rows.push_back(std::move(row));
  endInsertRows();
}

// Only the first row with the key is removed; an unknown key changes nothing.
void TLobbyRowsModel::RemoveKey(int key) {
  const auto same = std::find_if(Rows.begin(), Rows.end(),
                                 [key](const TLobbyRow &each) { return each.Key == key; });
  if (same == Rows.end())
    return;
  const int at = int(same - Rows.begin());
  beginRemoveRows({}, at, at);
  Rows.erase(same);
  endRemoveRows();
}

bool TLobbyRowsModel::HasKey(int key) const {
  return std::any_of(Rows.begin(), Rows.end(),
                     [key](const TLobbyRow &each) { return each.Key == key; });
}

// Out-of-range numbers give nullptr, which data and the tab's double-click handler both test.
const TLobbyRow *TLobbyRowsModel::Row(int row) const {
  return row >= 0 && row < int(Rows.size()) ? &Rows[size_t(row)] : nullptr;
}

int TLobbyRowsModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(Rows.size());
}

int TLobbyRowsModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(Headers.size());
}

QVariant TLobbyRowsModel::data(const QModelIndex &index, int role) const {
  const TLobbyRow *row = Row(index.row());
  // Cells and SortKeys have the same size, so this check on Cells also guards the SortKeys lookup
  // below.
  if (!row || index.column() < 0 || index.column() >= row->Cells.size())
    return {};
  switch (role) {
  case Qt::DisplayRole:
    return row->Cells[index.column()];
  case Qt::UserRole:
    return row->SortKeys[size_t(index.column())];
  case Qt::ForegroundRole:
    // Only rows marked Computer get a colour; the others take the view's default.
    return row->Computer ? QVariant(ColComputer) : QVariant();
  default:
    return {};
  }
}

QVariant TLobbyRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= Headers.size())
    return {};
  return Headers[section];
}

QStringList SeekHeaders() {
  return {"#", "Player", "Rating", "Min", "Inc", "Rated", "Type", "Colour"};
}

QStringList GameHeaders() {
  return {"#", "White", "Rating", "Black", "Rating", "Type", "Min", "Inc", "Rated"};
}

QStringList PlayerHeaders() {
  return {"Player", "Rating", "Status", "Titles"};
}

TLobbyRow SeekRow(const TLobbySeek &seek) {
  const int index = seek.Index;
  TLobbyRow row;
  AddNumber(row, index);
  // The name cell carries "(C)" for a computer and "(U)" for a guest, so a guest "Anna" shows and
  // sorts as "Anna(U)".
  AddText(row, Q(seek.Player + (seek.Computer ? "(C)" : "") + (seek.Guest ? "(U)" : "")));
  Add(row, Q(seek.Rating), RatingKey(seek.Rating));
  AddNumber(row, seek.Minutes);
  AddNumber(row, seek.Increment);
  AddText(row, seek.Rated ? "rated" : "unrated");
  AddText(row, Q(seek.Type));
  // Any colour other than "W" or "B", an empty one too, reads as "either".
  AddText(row, seek.Color == "W" ? "white" : seek.Color == "B" ? "black" : "either");
  row.Command = "play " + std::to_string(index);
  row.Computer = seek.Computer;
  // The seek index, matched by PutRow and RemoveKey during the tab's single-row updates.
  row.Key = index;
  return row;
}

std::vector<TLobbyRow> SeekRows(const TLobby &lobby) {
  std::vector<TLobbyRow> rows;
  rows.reserve(lobby.Seeks().size());
  for (const auto &[index, seek] : lobby.Seeks())
    rows.push_back(SeekRow(seek));
  return rows;
}

std::vector<TLobbyRow> GameRows(const TLobby &lobby) {
  std::vector<TLobbyRow> rows;
  rows.reserve(lobby.Games().size());
  for (const TLobbyGame &game : lobby.Games()) {
    TLobbyRow row;
    AddNumber(row, game.GameNo);
    AddText(row, Q(game.White));
    Add(row, Q(game.WhiteRating), RatingKey(game.WhiteRating));
    AddText(row, Q(game.Black));
    Add(row, Q(game.BlackRating), RatingKey(game.BlackRating));
    // An examined game shows "examined" whatever its type letter.
    AddText(row, game.Examined ? "examined" : GameTypeName(game.GameType));
    AddNumber(row, game.Minutes);
    AddNumber(row, game.Increment);
    AddText(row, game.Rated ? "rated" : "unrated");
    row.Command = "observe " + std::to_string(game.GameNo);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<TLobbyRow> PlayerRows(const TLobby &lobby) {
  std::vector<TLobbyRow> rows;
  rows.reserve(lobby.Players().size());
  for (const TListedPlayer &player : lobby.Players()) {
    TLobbyRow row;
    AddText(row, Q(player.Handle));
    Add(row, Q(player.Rating), RatingKey(player.Rating));
    AddText(row, StatusName(player.Status));
    AddText(row, Q(player.Titles));
    // Computer comes from the titles, so such players get the computer colour in data.
    row.Command = "finger " + player.Handle;
    row.Computer = TitlesShowComputer(player.Titles);
    rows.push_back(std::move(row));
  }
  return rows;
}
