#pragma once
// The panel beside the board: the model's headline (when it has no players),
// the game's title, the moves flowing like the words of a paragraph with the
// shown one underlined, and the result or "Check". A click on a move, the
// arrow, Home and End keys and the mouse wheel step the board through the
// record; while it shows the last move the list follows the game.

#include "chess/position.h"
#include "views/panelview.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

struct TBoardSettings;

// One laid-out token of the move list: a numbered move or an engine note.
struct TMoveTok {
  QString NumText;
  QString MoveText;
  int Ply = -1; // -1 for a note
  int Width = 0;
  int Row = 0;
  int X = 0; // left edge in its row

  bool operator==(const TMoveTok &) const = default;
};

// While the board shows an earlier position: its last move as players number
// it ("3. c4", "3… Nf6") and how to return; else empty.
QString SteppedBackNote(const TBoardModel &model);

// Below this many characters' width the list is laid out one move a row.
constexpr int NarrowListChars = 24;

class TSideView : public TPanelView {
public:
  TSideView(QWidget *owner, TBoardModel *model);

  // Draws the headline with its top at y; returns its height (0 without one:
  // the players sit in their bars along the board).
  int HeaderHeight(QPainter &canvas, int y);
  // The move list's tokens, wrapped into rows of the given width.
  std::vector<TMoveTok> MoveTokens(QPainter &canvas, int width);

  // How many moves the last paint showed in the list.
  int VisiblePlies() const;
  // The ply whose move is drawn at (x, y) in the last paint, or -1.
  int PlyAt(int x, int y) const;

  // The user stepped through the record here.
  std::function<void()> OnStepped;

  int ScrollOffset = 0;
  int SeenPlyCount = 0;
  int RowCount = 0;
  // Board options read at every paint; defaults when unset. Not owned.
  const TBoardSettings *Settings = nullptr;

protected:
  void PanelRender(QPainter &canvas) override;
  void wheelEvent(QWheelEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  const TBoardSettings &Options() const;
  int CachedWidth(QHash<QString, int> &cache, QPainter &canvas, const QFont &font,
                  const QString &text, bool figurines);
  void PlaceAsParagraph(std::vector<TMoveTok> &tokens, int width, int space);
  void PlaceInColumns(std::vector<TMoveTok> &tokens, int space);
  // Draws rows first .. first + visible - 1 of ListTokens, the first at listTop.
  void DrawRows(QPainter &canvas, int first, int visible, int row, int listTop);
  // Marks the shown move under its row, over the rows' cached image.
  void UnderlineShownMove(QPainter &canvas, int textHeight);
  // The first row in view: the end of the list, or as scrolled back, and
  // always the row of the shown move.
  int FirstRow(const std::vector<TMoveTok> &tokens, int visible);
  void StepTo(int plies);

  // Widths of numbers, moves and notes, valid for the fonts of WidthKey.
  QHash<QString, int> Widths[3];
  int WidthKey = -1;
  // The move rows as last drawn.
  QImage ListImage;
  std::vector<TMoveTok> ListTokens;
  int ListFirst = -1, ListPlies = -1, ListWidthKey = -1;
  int ListTop = 0, RowStep = 1, ListVisible = 0;
};
