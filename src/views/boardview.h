#pragma once
// The chessboard control: paints one model's position through an off-screen
// buffer and turns clicks, drags and keys into one move for the model's
// SubmitMove hook. It never talks to the server or the engine itself.

#include "chess/position.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TBoardModel;
struct TBoardSettings;

// The least height of the coordinates, in logical pixels.
constexpr int MinCoordinatePixels = 11;

class TBoardView : public QWidget {
public:
  TBoardView(QWidget *owner, TBoardModel *model);

  // Shows another model: the cursor goes back to e2.
  void SetModel(TBoardModel *model);
  TBoardModel *Model() const { return Source; }
  // Board options read at every paint; defaults when unset. Not owned.
  void SetSettings(const TBoardSettings *settings) { Settings = settings; }
  // Called after every change of the shown model; input state is dropped
  // only when the shown position itself changed.
  void UpdatePosition();
  // Width and height of squares plus frame for the current client size.
  int BoardExtent() const;
  // Draws the whole board into the off-screen buffer and returns it, at the
  // given device pixel ratio (0: the screen's).
  const QImage &RenderBuffer(qreal ratio = 0);
  // The buffer as the last paint left it.
  const QImage &LastFrame() const { return BackBuffer; }

  // Geometry of the last paint.
  QRect SquaresRect() const;
  QRect SquareRect(TSquare square) const;
  TSquare SquareAt(int x, int y) const;
  QRect ChoiceRect(int i) const;

  // Input state, as the user sees it on the board.
  TSquare SelectedSquare() const { return Selected; }
  TSquare Cursor() const { return CursorSquare; }
  bool CursorVisible() const { return CursorShown; }
  bool IsDragging() const { return Dragging; }
  // The promotion choices open on the board (queen, knight, rook, bishop,
  // and the king where it is no royal piece).
  std::vector<TMove> OpenChoices() const;

  // A piece of the given kind taken from the hand of the side to move: its
  // legal squares are marked and a click on one drops it there. False, with
  // the reason in the model's message, when no such drop may be made now.
  bool PickFromHand(int kind);
  // The piece from the hand follows the pointer (in the board's coordinates)
  // and is dropped where the button is released; anywhere but a marked
  // square puts it back.
  void DragFromHand(QPoint at);
  void DropFromHand(QPoint at);
  // The kind of the piece taken from the hand, 0 for none.
  int HandPiece() const { return HandKind; }

  std::function<void(TBoardView *sender)> OnResized;
  // The user stepped through the record from the board (Home, End, Page keys).
  std::function<void()> OnStepped;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  const TBoardSettings &Options() const;
  void TakeShownPosition();
  void ComputeGeometry();
  void Render(const QRect &area, qreal ratio);
  // A picture made for the buffer's device pixels, drawn at logical size.
  QImage Crisp(QImage image) const;
  QImage Piece(int piece) const;
  // Logical pixels in the buffer's device pixels.
  int Device(int pixels) const;
  void PaintFrame(QPainter &canvas);
  void PaintSquares(QPainter &canvas);
  void PaintCoordinates(QPainter &canvas);
  void PaintPieces(QPainter &canvas);
  void PaintTargets(QPainter &canvas);
  void PaintCursor(QPainter &canvas);
  void PaintChooser(QPainter &canvas);
  QRect DragRect() const;

  bool IsTarget(TSquare square) const;
  // A piece is picked up, from a square or from the hand.
  bool Picked() const { return Selected != NoSquare || HandKind != 0; }
  // The piece that follows the pointer while dragging.
  int DraggedPiece() const;
  void NoteEarlierPosition();
  void SelectSquare(TSquare square);
  void ClearSelection();
  void CancelPremove();
  void CommitMove(TMove move);
  void ChooseTarget(TSquare square);
  void ClickSquare(TSquare square, bool byMouse);
  bool PromotionKey(QKeyEvent *event);
  bool StepKey(QKeyEvent *event);

  TBoardModel *Source = nullptr;
  const TBoardSettings *Settings = nullptr;
  // The position on the board: the game's, or an earlier one while stepping.
  TPosition Pos;
  int ShownPlies = 0;
  QImage BackBuffer;
  int SquareSize = 0;
  int BoardLeft = 0;
  int BoardTop = 0;
  int FrameWidth = 0;
  TSquare Selected = NoSquare;
  int HandKind = 0;
  TMoveList Targets;
  TSquare CursorSquare = 20;
  bool CursorShown = false;
  bool ButtonArmed = false;
  int PressX = 0, PressY = 0;
  bool Dragging = false;
  int DragX = 0, DragY = 0;
  bool PressedSelected = false;
  bool PromotionOpen = false;
  std::array<TMove, 5> PromotionChoices{};
  int PromotionCount = 0;
  std::string LastFen;
};
