#pragma once
// The base of the owner-painted panels: each paint fills an off-screen buffer
// with the background, lets the descendant draw on it and copies it to the
// screen in one step. The buffer has the screen's device pixels, so text
// stays sharp on a screen that scales.

#include <QImage>
#include <QWidget>

class QPainter;
class TBoardModel;

class TPanelView : public QWidget {
public:
  TPanelView(QWidget *owner, TBoardModel *model);

  // Links another model (or none) and repaints.
  void SetModel(TBoardModel *model);
  // Draws the panel into BackBuffer at the current size and the given device
  // pixel ratio (0: the screen's) and returns it.
  const QImage &RenderBuffer(qreal ratio = 0);

  TBoardModel *Model = nullptr;
  QImage BackBuffer;

protected:
  // Draws the panel on a canvas already filled with the background.
  virtual void PanelRender(QPainter &canvas);
  void paintEvent(QPaintEvent *event) override;
};
