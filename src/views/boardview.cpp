/*
 * Keeps a copy of the model's shown position and the square geometry of the last paint. It turns
 * mouse and key input into a selection, its legal targets and at last one move. A press reaches
 * ClickSquare, which lets SelectSquare gather Targets; a second click or a drop goes through
 * ChooseTarget, which may open the promotion chooser. CommitMove then stores the move as a premove
 * or passes it to the model's SubmitMove. UpdatePosition compares the position's FEN with the last
 * one and drops all input state only when it differs. Home, End and the Page keys step the model
 * through the game record.
 */
#include "views/boardview.h"

#include "chess/boardmodel.h"
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/premove.h"
#include "services/settings.h"
#include "views/palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

TBoardView::TBoardView(QWidget *owner, TBoardModel *model) : QWidget(owner), Source(model) {
  // StrongFocus lets the board take keyboard focus from both clicks and Tab, which the cursor keys
  // need.
  setFocusPolicy(Qt::StrongFocus);
  // Each paint covers its whole area from the buffer, so Qt need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColBackground);
  setPalette(colours);
}

const TBoardSettings &TBoardView::Options() const {
  // One default settings object serves every board that has none set.
  static const TBoardSettings defaults;
  return Settings ? *Settings : defaults;
}

void TBoardView::SetModel(TBoardModel *model) {
  Source = model;
  // With the remembered FEN cleared, any real position counts as changed, so the new model starts
  // with no stale selection.
  LastFen.clear();
  // File 4, rank 1: e2.
  CursorSquare = MakeSquare(4, 1);
  UpdatePosition();
}

void TBoardView::TakeShownPosition() {
  Pos = Source ? Source->ShownPosition() : TPosition{};
  ShownPlies = Source ? Source->ShownPlies() : 0;
}

void TBoardView::UpdatePosition() {
  TakeShownPosition();
  const std::string fen = Source ? PositionToFen(Pos) : std::string();
  if (fen != LastFen) {
    LastFen = fen;
    Selected = NoSquare;
    HandKind = 0;
    Targets.Count = 0;
    PromotionOpen = false;
    Dragging = false;
    ButtonArmed = false;
  }
  update();
}

int TBoardView::BoardExtent() const {
  // f is the frame width in percent of a square. Eight squares plus two frames take (800 + 2f)/100
  // squares, and this must match ComputeGeometry. For example, a 884-pixel side with the frame on
  // gives squares of 100, frames of 42 and an extent of 884.
  const int f = Options().ShowFrame ? 42 : 0;
  const int size = std::max(std::min(width(), height()) * 100 / (800 + 2 * f), 3);
  return 8 * size + 2 * (size * f / 100);
}

void TBoardView::ComputeGeometry() {
  const int f = Options().ShowFrame ? 42 : 0;
  SquareSize = std::max(std::min(width(), height()) * 100 / (800 + 2 * f), 3);
  FrameWidth = SquareSize * f / 100;
  // Centred horizontally and pinned to the top, just inside the frame.
  BoardLeft = (width() - (8 * SquareSize + 2 * FrameWidth)) / 2 + FrameWidth;
  BoardTop = FrameWidth;
}

QRect TBoardView::SquaresRect() const {
  return QRect(BoardLeft, BoardTop, 8 * SquareSize, 8 * SquareSize);
}

std::vector<TMove> TBoardView::OpenChoices() const {
  if (!PromotionOpen)
    return {};
  return {PromotionChoices.begin(), PromotionChoices.begin() + PromotionCount};
}

QRect TBoardView::SquareRect(TSquare square) const {
  int file = FileOf(square), rank = RankOf(square);
  // Flipping turns the board half round: h1 goes to the top-left corner.
  if (Source && Source->Flipped) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return QRect(file * SquareSize + BoardLeft, (7 - rank) * SquareSize + BoardTop, SquareSize,
               SquareSize);
}

TSquare TBoardView::SquareAt(int x, int y) const {
  if (SquareSize <= 0 || x < BoardLeft || x >= BoardLeft + 8 * SquareSize || y < BoardTop ||
      y >= BoardTop + 8 * SquareSize)
    return NoSquare;
  // The inverse of SquareRect. Unflipped, row 0 is rank 8; flipped, row 0 is rank 1 and column 0
  // is the h-file.
  const int column = (x - BoardLeft) / SquareSize;
  const int row = (y - BoardTop) / SquareSize;
  if (Source && Source->Flipped)
    return MakeSquare(7 - column, row);
  return MakeSquare(column, 7 - row);
}

QRect TBoardView::ChoiceRect(int i) const {
  const QRect r = SquareRect(PromotionChoices[0].To);
  // On the top row the choices hang downwards from the promotion square, and anywhere else they
  // stack upwards from it. Choice 0 always sits on the square itself.
  if (r.top() == BoardTop)
    return QRect(r.left(), BoardTop + i * SquareSize, SquareSize, SquareSize);
  return QRect(r.left(), r.top() + SquareSize - (i + 1) * SquareSize, SquareSize, SquareSize);
}

QRect TBoardView::DragRect() const {
  // Centred on the pointer and never under 4 pixels, so a drag always has an area to repaint.
  return QRect(DragX - SquareSize / 2, DragY - SquareSize / 2, std::max(SquareSize, 4),
               std::max(SquareSize, 4));
}

const QImage &TBoardView::RenderBuffer(qreal ratio) {
  // Passes the whole client area, so every layer is painted.
  Render(rect(), ratio > 0 ? ratio : devicePixelRatioF());
  return BackBuffer;
}

void TBoardView::paintEvent(QPaintEvent *event) {
  const qreal ratio = devicePixelRatioF();
  // A drag frame asks only for the squares under the old and the new piece.
  const bool reuse = BackBuffer.deviceIndependentSize() == QSizeF(size()) &&
                     BackBuffer.devicePixelRatio() == ratio;
  Render(reuse ? event->rect() : rect(), ratio);
  const QRectF area(event->rect());
  QPainter screen(this);
  // The buffer holds device pixels, so the source rectangle is the logical area scaled by the
  // ratio.
  screen.drawImage(area, BackBuffer, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

void TBoardView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (OnResized)
    OnResized(this);
  update();
}

bool TBoardView::IsTarget(TSquare square) const {
  return std::any_of(Targets.begin(), Targets.end(),
                     [square](const TMove &m) { return m.To == square; });
}

void TBoardView::SelectSquare(TSquare square) {
  Selected = square;
  HandKind = 0;
  Targets.Count = 0;
  TMoveList legal;
  // While the opponent is to move, the squares come from PremoveReach rather than the current
  // legal moves.
  if (Source->CanPremove())
    PremoveReach(Pos, square, legal);
  else
    GenerateMoves(Pos, legal);
  for (const TMove &m : legal)
    if (m.From == square && !(m.Flags & mfDrop)) // a drop's From is a piece kind
      Targets.Add(m);
  // A piece with nowhere to go is not kept selected; the alert explains why.
  if (Targets.Count == 0) {
    Selected = NoSquare;
    Source->SetMessage("No legal moves", true);
  } else if (Source->MessageAlert)
    Source->SetMessage("", false);
  update();
}

void TBoardView::ClearSelection() {
  Selected = NoSquare;
  HandKind = 0;
  Targets.Count = 0;
  PromotionOpen = false;
  ButtonArmed = false;
  Dragging = false;
  update();
}

// Input state is cleared before the move leaves, and the cursor moves to the destination square.
void TBoardView::CommitMove(TMove move) {
  Selected = NoSquare;
  HandKind = 0;
  Targets.Count = 0;
  PromotionOpen = false;
  CursorSquare = move.To;
  update();
  if (Source->CanPremove())
    Source->Premove = move;
  else
    Source->SubmitMove(move, false);
}

void TBoardView::NoteEarlierPosition() {
  Source->SetMessage("This is an earlier position: End returns to the game", true);
}

void TBoardView::CancelPremove() {
  ClearSelection();
  if (Source)
    Source->Premove.reset();
}

void TBoardView::ChooseTarget(TSquare square) {
  // A move without promotion is made at once. Otherwise every promotion to this square is gathered
  // in queen, knight, rook, bishop, king order, at most five. If none match, nothing changes.
  for (const TMove &m : Targets)
    if (m.To == square && m.Promotion == 0) {
      CommitMove(m);
      return;
    }
  PromotionCount = 0;
  // Only rules without a royal king (suicide) let a pawn become one.
  for (int kind : {ptQueen, ptKnight, ptRook, ptBishop, ptKing})
    for (const TMove &m : Targets)
      if (m.To == square && m.Promotion == kind && PromotionCount < int(PromotionChoices.size()))
        PromotionChoices[PromotionCount++] = m;
  if (PromotionCount > 0) {
    PromotionOpen = true;
    update();
  }
}

void TBoardView::ClickSquare(TSquare square, bool byMouse) {
  if (square == NoSquare || !Source) {
    ClearSelection();
    return;
  }
  // On an earlier position nothing can be picked, and clicking a piece says how to get back.
  if (Source->SteppedBack()) {
    ClearSelection();
    if (Pos.Board[square] != 0)
      NoteEarlierPosition();
    return;
  }
  if (Picked() && IsTarget(square)) {
    ChooseTarget(square);
    return;
  }
  // While the opponent is to move, the user's own pieces choose a premove.
  const bool premove = Source->CanPremove();
  // For a premove the user's pieces are those of the side not to move.
  const TSide mover = premove ? Opponent(Pos.SideToMove) : Pos.SideToMove;
  const int piece = Pos.Board[square];
  const bool own = piece != 0 && OwnerOf(piece) == mover;
  if (!own) {
    if (Picked())
      ClearSelection();
    return;
  }
  if (!premove && !Source->CanUserMove()) {
    ClearSelection();
    return;
  }
  // A press on the piece already selected keeps it. mouseReleaseEvent then deselects it if no drag
  // happened, so a second click toggles.
  PressedSelected = square == Selected;
  if (!PressedSelected)
    SelectSquare(square);
  // Only a mouse press arms dragging; Enter and Space select without it.
  if (byMouse && square == Selected)
    ButtonArmed = true;
}

void TBoardView::mousePressEvent(QMouseEvent *event) {
  QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  CursorShown = false;
  update();
  const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
  // While the chooser is open it takes every press. A left click on a choice makes that move, and
  // any other press closes it.
  if (PromotionOpen) {
    int choice = -1;
    for (int i = 0; i < PromotionCount; ++i)
      if (ChoiceRect(i).contains(x, y))
        choice = i;
    if (event->button() == Qt::LeftButton && choice >= 0)
      CommitMove(PromotionChoices[choice]);
    else {
      PromotionOpen = false;
      update();
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    CancelPremove();
    return;
  }
  if (event->button() != Qt::LeftButton)
    return;
  PressX = DragX = x;
  PressY = DragY = y;
  Dragging = false;
  ClickSquare(SquareAt(x, y), true);
}

void TBoardView::mouseMoveEvent(QMouseEvent *event) {
  QWidget::mouseMoveEvent(event);
  if (!ButtonArmed)
    return;
  const QRect before = DragRect();
  DragX = event->position().toPoint().x();
  DragY = event->position().toPoint().y();
  // The drag starts only after the pointer moves more than 3 pixels, so a shaky click stays a
  // click. After that, only the old and new piece areas are repainted.
  if (!Dragging && (std::abs(DragX - PressX) > 3 || std::abs(DragY - PressY) > 3)) {
    Dragging = true;
    update();
    return;
  }
  if (Dragging)
    update(before.united(DragRect()));
}

void TBoardView::mouseReleaseEvent(QMouseEvent *event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !ButtonArmed)
    return;
  ButtonArmed = false;
  const TSquare s = SquareAt(event->position().toPoint().x(), event->position().toPoint().y());
  if (Dragging) {
    Dragging = false;
    // Dropped on a target, the move is made. Dropped back on its own square, the selection stays
    // for a click on the target. Dropped anywhere else, it is let go.
    if (s != NoSquare && s != Selected && IsTarget(s))
      ChooseTarget(s);
    else if (s != Selected)
      ClearSelection();
    update();
  } else if (PressedSelected && s == Selected)
    ClearSelection();
}

bool TBoardView::PromotionKey(QKeyEvent *event) {
  int kind = 0;
  switch (event->key()) {
  case Qt::Key_Escape:
    PromotionOpen = false;
    update();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // ChooseTarget puts the queen first whenever it is offered.
    CommitMove(PromotionChoices[0]);
    return true;
  case Qt::Key_Q:
    kind = ptQueen;
    break;
  case Qt::Key_N:
    kind = ptKnight;
    break;
  case Qt::Key_R:
    kind = ptRook;
    break;
  case Qt::Key_B:
    kind = ptBishop;
    break;
  case Qt::Key_K:
    kind = ptKing;
    break;
  default:
    return false;
  }
  for (int i = 0; i < PromotionCount; ++i)
    if (PromotionChoices[i].Promotion == kind) {
      CommitMove(PromotionChoices[i]);
      return true;
    }
  // A letter for a piece not offered is left unhandled.
  return false;
}

// Targets are counted from the model's shown ply. These keys are checked before the chooser and
// the cursor, so they work while either is up.
bool TBoardView::StepKey(QKeyEvent *event) {
  if (!Source)
    return false;
  int plies;
  switch (event->key()) {
  case Qt::Key_Home:
    plies = 0;
    break;
  case Qt::Key_End:
    plies = Source->Game.PlyCount;
    break;
  case Qt::Key_PageUp:
    plies = Source->ShownPlies() - 1;
    break;
  case Qt::Key_PageDown:
    plies = Source->ShownPlies() + 1;
    break;
  default:
    return false;
  }
  Source->StepTo(plies);
  UpdatePosition();
  if (OnStepped)
    OnStepped();
  return true;
}

void TBoardView::keyPressEvent(QKeyEvent *event) {
  if (StepKey(event)) {
    event->accept();
    return;
  }
  if (PromotionOpen) {
    if (PromotionKey(event))
      event->accept();
    else
      QWidget::keyPressEvent(event);
    return;
  }
  int df = 0, dr = 0;
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    // The first Enter or Space only shows the cursor; the next one clicks its square.
    if (CursorShown)
      ClickSquare(CursorSquare, false);
    else {
      CursorShown = true;
      update();
    }
    event->accept();
    return;
  case Qt::Key_Escape:
    CancelPremove();
    event->accept();
    return;
  case Qt::Key_Left:
    df = -1;
    break;
  case Qt::Key_Right:
    df = 1;
    break;
  case Qt::Key_Up:
    dr = 1;
    break;
  case Qt::Key_Down:
    dr = -1;
    break;
  default:
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // The first arrow key only shows the cursor where it was.
  if (!CursorShown) {
    CursorShown = true;
    update();
    return;
  }
  // Reversed on a flipped board, so the arrows follow the screen, not the files and ranks.
  if (Source && Source->Flipped) {
    df = -df;
    dr = -dr;
  }
  const int file = FileOf(CursorSquare) + df, rank = RankOf(CursorSquare) + dr;
  // A step off the edge is ignored.
  if (file >= 0 && file <= 7 && rank >= 0 && rank <= 7) {
    CursorSquare = MakeSquare(file, rank);
    update();
  }
}
