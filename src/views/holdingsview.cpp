/*
 * Shows one side's pieces in hand in a crazyhouse game as square cells of the view's height. Cells
 * are recomputed from the model's shown position on each paint and each press. A press on a cell
 * of the side to move asks the board to take that kind up. A drag beyond a small threshold then
 * reports board coordinates through DragFromHand. A release after a drag calls DropFromHand.
 */
#include "views/holdingsview.h"

#include "chess/boardmodel.h"
#include "views/boardview.h"
#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"
#include "views/pieceimages.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

THoldingsView::THoldingsView(QWidget *owner, TBoardModel *model, TBoardView *board, bool atTop)
    : TPanelView(owner, model), Board(board), AtTop(atTop) {
  setStatusTip("Drag a piece onto the board to drop it");
}

bool THoldingsView::HasHoldings(const TBoardModel *model) {
  // A missing model or any other variant has no holdings.
  return model && model->Game.Pos.Variant == TVariant::Crazyhouse;
}

int THoldingsView::RowWidth(const TBoardModel *model, int height) {
  if (!HasHoldings(model))
    return 0;
  // Counts the kinds held from ptPawn up to but not including ptKing for each side, and keeps the
  // larger count. Both rows then get the same width. For example, White holding a pawn and a
  // knight and Black holding three pawns gives 2 * height.
  const TPosition shown = model->ShownPosition();
  int kinds = 0;
  for (const TSide side : {TSide::White, TSide::Black})
    kinds = std::max<int>(kinds, int(std::count_if(shown.Hand[side].begin() + ptPawn,
                                                   shown.Hand[side].begin() + ptKing,
                                                   [](uint8_t count) { return count > 0; })));
  return kinds * height;
}

TSide THoldingsView::Side() const {
  const bool flipped = Model && Model->Flipped;
  // With an unflipped board, the bottom row shows White. A flip swaps the two rows. A missing
  // model counts as unflipped.
  return AtTop == flipped ? TSide::White : TSide::Black;
}

std::vector<THandCell> THoldingsView::Cells() const {
  std::vector<THandCell> cells;
  if (!Model)
    return cells;
  const TPosition shown = Model->ShownPosition();
  const auto &hand = shown.Hand[Side()];
  const int size = height();
  // Each kind with a positive count gets the next square from the left, at x = index * height.
  // Kinds held at zero leave no gap.
  for (int kind = ptPawn; kind <= ptQueen; ++kind)
    if (hand[kind] > 0)
      cells.push_back({kind, hand[kind], QRect(int(cells.size()) * size, 0, size, size)});
  return cells;
}

void THoldingsView::PanelRender(QPainter &canvas) {
  const qreal ratio = BackBuffer.devicePixelRatio();
  // The picture is built in device pixels, at least 4, so that it stays sharp on scaled displays.
  const int device = std::max(qRound(height() * ratio), 4);
  // Black pieces are requested from PieceImage with a negated code.
  const int sign = Side() == TSide::White ? 1 : -1;
  for (const THandCell &cell : Cells()) {
    QImage picture = PieceImage(sign * cell.Kind, device);
    // Setting the ratio makes the device-sized image draw at the cell's logical size.
    picture.setDevicePixelRatio(ratio);
    canvas.drawImage(cell.Area.topLeft(), picture);
    if (cell.Count > 1)
      PaintCount(canvas, cell);
  }
}

// A dark badge in the picture's lower right corner reads on pieces of
// either colour.
void THoldingsView::PaintCount(QPainter &canvas, const THandCell &cell) {
  ApplyFont(canvas, "bold", 7, ColBackground);
  QFont font = canvas.font();
  // The font's pixel size overrides ApplyFont's point size: 40% of the cell height, at least 8.
  // For example, a 40-pixel cell gives 16. The pen colour set here is replaced before the text is
  // drawn.
  font.setPixelSize(std::max(cell.Area.height() * 40 / 100, 8));
  canvas.setFont(font);
  const QString count = QString::number(cell.Count);
  const int textHeight = TextHeight(canvas);
  // The badge height is capped at half the cell plus 2, so the badge covers only a corner.
  const int badgeHeight = std::min(textHeight, cell.Area.height() / 2 + 2);
  // The width is never less than the height, and the radius is half the height. A single digit
  // therefore gets a circle and longer counts get a pill shape.
  const int badgeWidth = std::max(TextWidth(canvas, count) + badgeHeight / 3, badgeHeight);
  // QRect's right() and bottom() are one less than left+width and top+height. Adding 1 puts the
  // badge flush with the cell's lower right edges.
  const QRect badge(cell.Area.right() + 1 - badgeWidth, cell.Area.bottom() + 1 - badgeHeight,
                    badgeWidth, badgeHeight);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  // The fill has no outline. The pen is set again afterwards for the digits.
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(ColText);
  canvas.drawRoundedRect(QRectF(badge), badgeHeight / 2.0, badgeHeight / 2.0);
  canvas.setPen(ColBackground);
  TextOut(canvas, badge.left() + (badgeWidth - TextWidth(canvas, count)) / 2,
          badge.top() + (badgeHeight - textHeight) / 2, count);
}

QPoint THoldingsView::OnBoard(QPoint at) const {
  // The board is another widget, so the point is mapped through global coordinates.
  return Board->mapFromGlobal(mapToGlobal(at));
}

void THoldingsView::mousePressEvent(QMouseEvent *event) {
  QWidget::mousePressEvent(event);
  // Each press clears the state of any earlier gesture, including a release that never arrived.
  Carrying = Dragging = false;
  if (event->button() != Qt::LeftButton || !Board || !Model)
    return;
  const QPoint at = event->position().toPoint();
  // Only the side to move has pieces to drop.
  if (Side() != Model->ShownPosition().SideToMove)
    return;
  for (const THandCell &cell : Cells())
    if (cell.Area.contains(at)) {
      PressAt = at;
      // Carrying stays false unless the board accepts the pick-up, so later moves and the release
      // are then ignored.
      Carrying = Board->PickFromHand(cell.Kind);
      return;
    }
}

void THoldingsView::mouseMoveEvent(QMouseEvent *event) {
  QWidget::mouseMoveEvent(event);
  if (!Carrying)
    return;
  const QPoint at = event->position().toPoint();
  // Until the first drag, a move of at most 3 pixels on both axes still counts as a click.
  if (!Dragging && std::abs(at.x() - PressAt.x()) <= 3 && std::abs(at.y() - PressAt.y()) <= 3)
    return;
  Dragging = true;
  Board->DragFromHand(OnBoard(at));
}

void THoldingsView::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !Carrying)
    return;
  Carrying = false;
  // A click leaves the piece taken up, for a click on its square.
  if (Dragging)
    Board->DropFromHand(OnBoard(event->position().toPoint()));
  Dragging = false;
}
