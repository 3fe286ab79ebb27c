// Pieces brought onto the board from the hand (crazyhouse drops): the same
// marks, drag and move path as a piece lifted from a square.

#include "chess/boardmodel.h"
#include "chess/movegen.h"
#include "views/boardview.h"

// Clears any square selection first, so a piece from the hand and one lifted from a square are
// never picked together. On an earlier position it only tells the user how to return; when no drop
// of this kind is legal, the alert says so and nothing stays picked.
bool TBoardView::PickFromHand(int kind) {
  ClearSelection();
  if (!Source)
    return false;
  if (Source->SteppedBack()) {
    NoteEarlierPosition();
    return false;
  }
  if (!Source->CanUserMove())
    return false;
  TMoveList legal;
  GenerateMoves(Pos, legal);
  // A drop move carries the piece kind in From, so the kind picks out this piece's drops.
  for (const TMove &m : legal)
    if ((m.Flags & mfDrop) && m.From == kind)
      Targets.Add(m);
  if (Targets.Count == 0) {
    Source->SetMessage("No legal moves", true);
    return false;
  }
  if (Source->MessageAlert)
    Source->SetMessage("", false);
  HandKind = kind;
  update();
  return true;
}

void TBoardView::DragFromHand(QPoint at) {
  if (HandKind == 0)
    return;
  const QRect before = DragRect();
  DragX = at.x();
  DragY = at.y();
  if (!Dragging) {
    Dragging = true;
    update();
  } else
    update(before.united(DragRect()));
}

void TBoardView::DropFromHand(QPoint at) {
  if (HandKind == 0)
    return;
  Dragging = false;
  const TSquare square = SquareAt(at.x(), at.y());
  // Only a marked square takes the piece; releasing anywhere else, or off the board, puts it back.
  if (square != NoSquare && IsTarget(square))
    ChooseTarget(square);
  else
    ClearSelection();
  update();
}

// From a square the piece comes off the board. From the hand, the kind gets the sign of the side
// to move: positive for White, negated for Black.
int TBoardView::DraggedPiece() const {
  if (HandKind == 0)
    return Pos.Board[Selected];
  return Pos.SideToMove == TSide::White ? HandKind : -HandKind;
}
