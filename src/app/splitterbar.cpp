#include "app/splitterbar.h"

#include <QMouseEvent>
#include <QPainter>

TSplitterBar::TSplitterBar(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), BarOrientation(orientation) {
  setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_Hover);
}

int TSplitterBar::Along(const QPointF &globalPos) const {
  return int(BarOrientation == Qt::Vertical ? globalPos.x() : globalPos.y());
}

void TSplitterBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (OnPaint)
    OnPaint(painter);
}

void TSplitterBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  Dragging = true;
  LastPos = Along(event->globalPosition());
}

void TSplitterBar::mouseMoveEvent(QMouseEvent *event) {
  if (!Dragging)
    return;
  const int pos = Along(event->globalPosition());
  const int delta = pos - LastPos;
  if (delta == 0)
    return;
  LastPos = pos;
  if (OnDrag)
    OnDrag(delta);
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    Dragging = false;
}

void TSplitterBar::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick)
    OnDoubleClick();
}

void TSplitterBar::enterEvent(QEnterEvent *) {
  IsHovered = true;
  if (OnHover)
    OnHover(true);
}

void TSplitterBar::leaveEvent(QEvent *) {
  IsHovered = false;
  if (OnHover)
    OnHover(false);
}
