#pragma once
// One side's pieces in hand in a crazyhouse game, in the row of that
// player's bar (the row at the top shows the player at the top and follows
// the flip): each kind held as a picture, with its count when more than one.
// A piece pressed here is taken up for the board, which marks where it may
// go and takes the drop at the release or at a click on a marked square.

#include "chess/position.h"
#include "views/panelview.h"

#include <QPoint>
#include <QRect>
#include <vector>

class TBoardView;

// One kind held: its picture's place in the view.
struct THandCell {
  int Kind = 0; // ptPawn .. ptQueen
  int Count = 0;
  QRect Area;
};

class THoldingsView : public TPanelView {
public:
  THoldingsView(QWidget *owner, TBoardModel *model, TBoardView *board, bool atTop);

  // Whether a model's game has pieces in hand at all.
  static bool HasHoldings(const TBoardModel *model);
  // The width both rows give their pieces in hand at a given height: room
  // for the kinds of the side that holds more of them, so that the two
  // clocks stay one above the other and the names keep what is left.
  static int RowWidth(const TBoardModel *model, int height);
  // The side this view shows for the model's flip.
  TSide Side() const;
  // The kinds held in the shown position, packed from the left.
  std::vector<THandCell> Cells() const;

protected:
  void PanelRender(QPainter &canvas) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void PaintCount(QPainter &canvas, const THandCell &cell);
  QPoint OnBoard(QPoint at) const;

  TBoardView *Board;
  bool AtTop;
  bool Carrying = false;
  bool Dragging = false;
  QPoint PressAt;
};
