#pragma once
// The base of the owner-painted panels: each paint fills an off-screen buffer
// with the background, lets the descendant draw on it and copies it to the
// screen in one step. The buffer has the screen's device pixels, so text
// stays sharp on a screen that scales.

#include <QImage>
#include <QWidget>

class QPainter;
class TBoardModel;

// The most the panels' fonts grow with the board.
constexpr double MaxFontScale = 1.5;

class TPanelView : public QWidget {
public:
  TPanelView(QWidget *owner, TBoardModel *model);

  // Links another model (or none) and repaints.
  void SetModel(TBoardModel *model);
  // Draws the panel into BackBuffer at the current size and the given device
  // pixel ratio (0: the screen's) and returns it.
  const QImage &RenderBuffer(qreal ratio = 0);
  // The fonts grow with the board: 1 is the smallest board's, and the scale
  // stops at MaxFontScale.
  void SetFontScale(double scale);
  double FontScale() const { return Scale; }

  TBoardModel *Model = nullptr;
  QImage BackBuffer;

protected:
  // A font size in points at the current scale.
  int Sized(int points) const;
  // Draws the panel on a canvas already filled with the background.
  virtual void PanelRender(QPainter &canvas);
  void paintEvent(QPaintEvent *event) override;

private:
  double Scale = 1;
};
