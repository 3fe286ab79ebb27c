#pragma once
// The panel beside the board: players and clocks (or the model's headline),
// the game's title, the moves flowing like the words of a paragraph with the
// last one underlined, and the result or "Check". It follows the end of the
// game as moves arrive; the mouse wheel scrolls back. Display only.

#include "chess/position.h"
#include "views/panelview.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

struct TBoardSettings;

// One laid-out token of the move list: a numbered move or an engine note.
struct TMoveTok {
  QString NumText;
  QString MoveText;
  int Ply = -1; // -1 for a note
  int Width = 0;
  int Row = 0;

  bool operator==(const TMoveTok &) const = default;
};

class TSideView : public TPanelView {
public:
  TSideView(QWidget *owner, TBoardModel *model);

  // Draws the header with its top at y; returns its height.
  int HeaderHeight(QPainter &canvas, int y);
  // The move list's tokens, wrapped into rows of the given width.
  std::vector<TMoveTok> MoveTokens(QPainter &canvas, int width);

  int ScrollOffset = 0;
  int SeenPlyCount = 0;
  int RowCount = 0;
  // Board options read at every paint; defaults when unset. Not owned.
  const TBoardSettings *Settings = nullptr;

protected:
  void PanelRender(QPainter &canvas) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  const TBoardSettings &Options() const;
  void SelectClockFont(QPainter &canvas, TSide side);
  int CachedWidth(QHash<QString, int> &cache, QPainter &canvas, const QFont &font,
                  const QString &text, bool figurines);
  // Draws rows first .. first + visible - 1 of ListTokens, the first at listTop.
  void DrawRows(QPainter &canvas, int first, int visible, int row, int listTop);

  // Widths of numbers, moves and notes, valid for the fonts of WidthKey.
  QHash<QString, int> Widths[3];
  int WidthKey = -1;
  // The move rows as last drawn.
  QImage ListImage;
  std::vector<TMoveTok> ListTokens;
  int ListFirst = -1, ListPlies = -1, ListWidthKey = -1;
};
