#pragma once
// The chessboard control: paints one model's position through an off-screen
// buffer and turns clicks, drags and keys into one move for the model's
// SubmitMove hook. It never talks to the server or the engine itself.

#include "chess/position.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QPainter;
class TBoardModel;
struct TBoardSettings;

class TBoardView : public QWidget {
public:
  TBoardView(QWidget *owner, TBoardModel *model);

  // Shows another model: the cursor goes back to e2.
  void SetModel(TBoardModel *model);
  // Called after every change of the shown model; input state is dropped
  // only when the position itself changed.
  void UpdatePosition();
  // Width and height of squares plus frame for the current client size.
  int BoardExtent() const;
  // Draws the whole board into BackBuffer and returns it.
  const QImage &RenderBuffer();

  // Geometry of the last paint.
  QRect SquareRect(TSquare square) const;
  TSquare SquareAt(int x, int y) const;
  QRect ChoiceRect(int i) const;

  TBoardModel *Model = nullptr;
  // Board options read at every paint; defaults when unset. Not owned.
  const TBoardSettings *Settings = nullptr;
  QImage BackBuffer;
  int SquareSize = 0;
  int BoardLeft = 0;
  int BoardTop = 0;
  int FrameWidth = 0;
  TSquare Selected = NoSquare;
  TMoveList Targets;
  TSquare CursorSquare = 20;
  bool CursorShown = false;
  bool ButtonArmed = false;
  int PressX = 0, PressY = 0;
  bool Dragging = false;
  int DragX = 0, DragY = 0;
  bool PressedSelected = false;
  bool PromotionOpen = false;
  std::array<TMove, 4> PromotionChoices{};
  int PromotionCount = 0;
  std::string LastFen;
  std::function<void(TBoardView *sender)> OnResized;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  const TBoardSettings &Options() const;
  void ComputeGeometry();
  void Render(const QRect &area);
  void PaintFrame(QPainter &canvas);
  void PaintSquares(QPainter &canvas);
  void PaintCoordinates(QPainter &canvas);
  void PaintPieces(QPainter &canvas);
  void PaintTargets(QPainter &canvas);
  void PaintCursor(QPainter &canvas);
  void PaintChooser(QPainter &canvas);
  QRect DragRect() const;

  bool IsTarget(TSquare square) const;
  void SelectSquare(TSquare square);
  void ClearSelection();
  void CommitMove(TMove move);
  void ChooseTarget(TSquare square);
  void ClickSquare(TSquare square, bool byMouse);
  bool PromotionKey(QKeyEvent *event);
};
