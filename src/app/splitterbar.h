#pragma once
// A bar between two regions of the main window that the user drags to share
// the room between them. The window decides what a drag moves and how the bar
// is painted; the bar only reports the mouse.

#include <QWidget>
#include <functional>

class TSplitterBar : public QWidget {
public:
  // Vertical bars sit between left and right regions and are dragged sideways.
  TSplitterBar(Qt::Orientation orientation, QWidget *parent);

  Qt::Orientation Orientation() const { return BarOrientation; }
  bool Hovered() const { return IsHovered; }
  int MinSize = 0;

  // The pointer moved by delta pixels along the drag direction while held.
  std::function<void(int delta)> OnDrag;
  std::function<void(QPainter &painter)> OnPaint;
  std::function<void()> OnDoubleClick;
  std::function<void(bool hovered)> OnHover;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  int Along(const QPointF &globalPos) const;

  Qt::Orientation BarOrientation;
  bool Dragging = false;
  bool IsHovered = false;
  int LastPos = 0;
};
