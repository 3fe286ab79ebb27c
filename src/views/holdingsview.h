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

  // The width that holds all five kinds at a given height: the view keeps it
  // whatever is held, so that the row does not shift during the game.
  static int WidthFor(int height) { return 5 * height; }
  // Whether a model's game has pieces in hand at all.
  static bool HasHoldings(const TBoardModel *model);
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
