/*
 * Tints and frames the two squares of a waiting premove, drawing the frame inside each square.
 */
#include "views/premovemarks.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

namespace {

const QColor PremoveTint(40, 90, 200, 110);
const QColor PremoveEdge(25, 60, 160);

void MarkSquare(QPainter &canvas, const QRect &square) {
  canvas.fillRect(square, PremoveTint);
  const int edge = std::max(2, square.width() / 16);
  canvas.setPen(QPen(PremoveEdge, edge, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  canvas.setBrush(Qt::NoBrush);
  // The inset of half the pen width keeps the frame inside the square: width 64 gives a 4-pixel
  // edge, inset by 2 on each side.
  canvas.drawRect(square.adjusted(edge / 2, edge / 2, -(edge + 1) / 2, -(edge + 1) / 2));
}

} // namespace

void PaintPremoveMarks(QPainter &canvas, const QRect &from, const QRect &to) {
  MarkSquare(canvas, from);
  MarkSquare(canvas, to);
}
