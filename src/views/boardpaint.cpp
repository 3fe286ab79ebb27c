// Painting of the board view, layer by layer into its off-screen buffer.

#include "chess/boardmodel.h"
#include "chess/movegen.h"
#include "services/settings.h"
#include "views/boardview.h"
#include "views/canvas.h"
#include "views/fonts.h"
#include "views/markers.h"
#include "views/palette.h"
#include "views/pieceimages.h"
#include "views/premovemarks.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {

// Mixes the two colours channel by channel: percent 0 gives a, 100 gives b. For example, red 200
// toward black at 32 percent gives 200 * 68 / 100 = 136.
QColor Blend(const QColor &a, const QColor &b, int percent) {
  return QColor((a.red() * (100 - percent) + b.red() * percent) / 100,
                (a.green() * (100 - percent) + b.green() * percent) / 100,
                (a.blue() * (100 - percent) + b.blue() * percent) / 100);
}

// a1 (file 0, rank 0) sums to 0 and is dark. h1 (7, 0) sums to 7 and is light.
bool IsLight(TSquare square) {
  return (FileOf(square) + RankOf(square)) % 2 == 1;
}

void FillPolygon(QPainter &canvas, const QPolygon &polygon, const QColor &colour) {
  canvas.setPen(QPen(colour, 1));
  canvas.setBrush(colour);
  canvas.drawPolygon(polygon);
}

// The dark square colour, darkened a third of the way to black.
QColor FrameColour() {
  return Blend(ColDarkSquare, Qt::black, 32);
}

// setPixelSize needs a positive size, so heights of zero or less become 1.
void SetPixelHeight(QPainter &canvas, int pixels) {
  QFont font = canvas.font();
  font.setPixelSize(std::max(pixels, 1));
  canvas.setFont(font);
}

} // namespace

// Tags the picture with the buffer's ratio, so a picture made at device size is drawn over its
// logical size.
QImage TBoardView::Crisp(QImage image) const {
  image.setDevicePixelRatio(BackBuffer.devicePixelRatio());
  return image;
}

// For example, a square of 60 logical pixels at ratio 1.5 gives 90 device pixels for the picture.
int TBoardView::Device(int pixels) const {
  return qRound(pixels * BackBuffer.devicePixelRatio());
}

QImage TBoardView::Piece(int piece) const {
  return Crisp(PieceImage(piece, Device(SquareSize)));
}

// The buffer is rebuilt when the client's logical size or the screen's ratio changes, and then all
// of it is painted. Otherwise only the asked area is cleared and repainted, through a clip.
// Geometry and the shown position are taken again on every paint. Layers later in the order lie on
// top: frame, squares, premove, coordinates, pieces, targets, cursor, dragged piece, chooser.
void TBoardView::Render(const QRect &area, qreal ratio) {
  QRect dirty = area;
  const QSize client(std::max(width(), 1), std::max(height(), 1));
  if (BackBuffer.deviceIndependentSize() != QSizeF(client) ||
      BackBuffer.devicePixelRatio() != ratio) {
    // Painted at the screen's device pixels: squares, text and pieces stay
    // sharp on a screen that scales.
    BackBuffer = QImage(client * ratio, QImage::Format_RGB32);
    BackBuffer.setDevicePixelRatio(ratio);
    // Logical DPI converted from inches to metres, so fonts sized in points measure the same on
    // the buffer as on the widget.
    BackBuffer.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    BackBuffer.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    dirty = QRect(QPoint(0, 0), client);
  }
  ComputeGeometry();
  TakeShownPosition();
  QPainter canvas(&BackBuffer);
  if (dirty != QRect(QPoint(0, 0), client))
    canvas.setClipRect(dirty);
  canvas.fillRect(dirty, ColBackground);
  canvas.setBackgroundMode(Qt::TransparentMode);
  if (FrameWidth > 0)
    PaintFrame(canvas);
  PaintSquares(canvas);
  // A premove belongs to the game's position: on an earlier one its squares
  // would point at pieces that are not there.
  if (Source && Source->Premove && !Source->SteppedBack())
    PaintPremoveMarks(canvas, SquareRect(Source->Premove->From), SquareRect(Source->Premove->To));
  if (Options().ShowCoordinates)
    PaintCoordinates(canvas);
  PaintPieces(canvas);
  if (Options().ShowLegalMoves && Picked())
    PaintTargets(canvas);
  if (CursorShown && hasFocus())
    PaintCursor(canvas);
  if (Dragging && Picked() && Source)
    canvas.drawImage(DragRect().topLeft(), Piece(DraggedPiece()));
  if (PromotionOpen)
    PaintChooser(canvas);
}

// Fills the ring around the squares, then lays four bevels w pixels deep over it. The top and left
// are lighter and the bottom and right darker, which makes the frame look raised. For example,
// FrameWidth 25 gives w = 6, and w is never below 2.
void TBoardView::PaintFrame(QPainter &canvas) {
  const int l = BoardLeft - FrameWidth, t = BoardTop - FrameWidth;
  const int r = BoardLeft + 8 * SquareSize + FrameWidth, b = BoardTop + 8 * SquareSize + FrameWidth;
  const QColor frame = FrameColour();
  canvas.fillRect(QRect(l, t, r - l, b - t), frame);
  const int w = std::max(2, FrameWidth / 4);
  FillPolygon(canvas, QPolygon({{l, t}, {r - 1, t}, {r - 1 - w, t + w}, {l + w, t + w}}),
              Blend(frame, Qt::white, 40));
  FillPolygon(canvas, QPolygon({{l, t}, {l + w, t + w}, {l + w, b - 1 - w}, {l, b - 1}}),
              Blend(frame, Qt::white, 25));
  FillPolygon(canvas,
              QPolygon({{l, b - 1}, {l + w, b - 1 - w}, {r - 1 - w, b - 1 - w}, {r - 1, b - 1}}),
              Blend(frame, Qt::black, 40));
  FillPolygon(canvas,
              QPolygon({{r - 1, t}, {r - 1, b - 1}, {r - 1 - w, b - 1 - w}, {r - 1 - w, t + w}}),
              Blend(frame, Qt::black, 25));
}

void TBoardView::PaintSquares(QPainter &canvas) {
  TMove last;
  // The last shown move is Game.Moves[ShownPlies - 1], so it follows the position being stepped
  // through.
  const bool showLast = Options().ShowLastMove && Source && ShownPlies > 0;
  if (showLast)
    last = Source->Game.Moves[ShownPlies - 1];
  int checkedKing = 0;
  // The glow goes under the king of the side to move, the only side that can be in check in the
  // shown position.
  if (Source && InCheck(Pos))
    checkedKing = Pos.SideToMove == TSide::White ? ptKing : -ptKing;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      const TSquare square = MakeSquare(file, rank);
      const QRect r = SquareRect(square);
      const bool light = IsLight(square);
      QColor colour = light ? ColLightSquare : ColDarkSquare;
      if (square == Selected)
        colour = light ? ColSelectedLight : ColSelectedDark;
      else if (showLast && ((square == last.From && !(last.Flags & mfDrop)) || square == last.To))
        colour = light ? ColLastLight : ColLastDark;
      canvas.fillRect(r, colour);
      if (checkedKing != 0 && Pos.Board[square] == checkedKing)
        canvas.drawImage(r.topLeft(), Crisp(CheckGlowImage(Device(SquareSize))));
    }
}

void TBoardView::PaintCoordinates(QPainter &canvas) {
  const bool flipped = Source && Source->Flipped;
  // A frame of at least 6 pixels holds the labels, centred under each column and beside each row.
  // A narrower frame, or none, puts them inside the edge squares instead. The digit goes top-left
  // in the left file and the letter bottom-right in the bottom rank, coloured for that square's
  // shade.
  if (FrameWidth >= 6) {
    ApplyFont(canvas, "bold", 7, ReadableOn(ColLightSquare, {FrameColour()}, LabelContrast));
    // The glyph height is 62 percent of the frame but never under MinCoordinatePixels. For
    // example, FrameWidth 25 gives 15 and FrameWidth 10 gives 11.
    const int g = std::max(FrameWidth * 62 / 100, MinCoordinatePixels);
    SetPixelHeight(canvas, g);
    const int a = FontAscent(canvas);
    // o is the bevel depth used by PaintFrame. Digits are centred in the flat part of the left
    // frame inside it.
    const int o = std::max(2, FrameWidth / 4);
    for (int i = 0; i < 8; ++i) {
      const QString letter(QChar('a' + (flipped ? 7 - i : i)));
      const int left = BoardLeft + i * SquareSize;
      TextOut(canvas, (2 * left + SquareSize - TextWidth(canvas, letter)) / 2,
              BoardTop + 8 * SquareSize + (FrameWidth - o) / 2 + g * 27 / 100 - a, letter);
      const QString digit(QChar('1' + (flipped ? i : 7 - i)));
      const int top = BoardTop + i * SquareSize;
      TextOut(canvas,
              BoardLeft - FrameWidth + o + (FrameWidth - o) / 2 - TextWidth(canvas, digit) / 2,
              g * 35 / 100 + (2 * top + SquareSize) / 2 - a, digit);
    }
    return;
  }
  ApplyFont(canvas, "bold", 7, ColText);
  SetPixelHeight(canvas, std::max(SquareSize * 20 / 100, MinCoordinatePixels));
  // The inset from the square's edge: a 60-pixel square gives d = 4.
  const int d = SquareSize / 20 + 1;
  const int height = TextHeight(canvas);
  for (int i = 0; i < 8; ++i) {
    const int file = flipped ? 7 - i : i;
    const TSquare bottom = MakeSquare(file, flipped ? 7 : 0);
    const QRect r = SquareRect(bottom);
    const QString letter(QChar('a' + file));
    canvas.setPen(IsLight(bottom) ? ColLabelOnLight : ColLabelOnDark);
    TextOut(canvas, r.left() + SquareSize - d - TextWidth(canvas, letter),
            r.top() + SquareSize - d / 2 - height, letter);
    const int rank = flipped ? i : 7 - i;
    const TSquare left = MakeSquare(flipped ? 7 : 0, rank);
    const QRect l = SquareRect(left);
    canvas.setPen(IsLight(left) ? ColLabelOnLight : ColLabelOnDark);
    TextOut(canvas, l.left() + d, l.top() + d / 2, QString(QChar('1' + rank)));
  }
}

void TBoardView::PaintPieces(QPainter &canvas) {
  if (!Source)
    return;
  const TPosition &pos = Pos;
  for (int rank = 0; rank < 8; ++rank)
    for (int file = 0; file < 8; ++file) {
      const TSquare square = MakeSquare(file, rank);
      // The piece under the pointer is left out of its square, so it shows only where DragRect
      // puts it.
      if (pos.Board[square] == 0 || (Dragging && square == Selected))
        continue;
      canvas.drawImage(SquareRect(square).topLeft(), Piece(pos.Board[square]));
    }
}

void TBoardView::PaintTargets(QPainter &canvas) {
  const QImage dot = Crisp(TargetDotImage(Device(SquareSize)));
  const QImage corners = Crisp(CaptureMarkImage(Device(SquareSize)));
  for (const TMove &m : Targets) {
    // En passant lands on an empty square, so its flag is needed to show the capture mark.
    const bool capture = Pos.Board[m.To] != 0 || (m.Flags & mfEnPassant) != 0;
    canvas.drawImage(SquareRect(m.To).topLeft(), capture ? corners : dot);
  }
}

void TBoardView::PaintCursor(QPainter &canvas) {
  const QRect r = SquareRect(CursorSquare);
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(ColCursor, 2));
  // The 2-pixel outline is inset by one pixel so its whole width stays inside the square.
  canvas.drawRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, r.height() - 2));
  // Restores the 1-pixel pen for whatever is painted next.
  canvas.setPen(QPen(ColCursor, 1));
}

void TBoardView::PaintChooser(QPainter &canvas) {
  // Choices are the mover's pieces, so their colour comes from the side to move.
  const bool blackToMove = Source && Pos.SideToMove == TSide::Black;
  for (int i = 0; i < PromotionCount; ++i) {
    const QRect cell = ChoiceRect(i);
    canvas.fillRect(cell, Qt::white);
    const int kind = PromotionChoices[i].Promotion;
    canvas.drawImage(cell.topLeft(), Piece(blackToMove ? -kind : kind));
  }
  const QRect first = ChoiceRect(0), last = ChoiceRect(PromotionCount - 1);
  // ChoiceRect stacks the cells down from the top row or up from any other. The outline spans
  // first to last in that direction.
  const bool downwards = PromotionCount > 1 && ChoiceRect(1).top() > first.top();
  const QRect outline = downwards ? QRect(first.topLeft(), last.bottomRight())
                                  : QRect(last.topLeft(), first.bottomRight());
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(ColDarkSquare, 1));
  // QRect's bottom-right is inclusive, so the outline is drawn one pixel in to cover only the
  // cells.
  canvas.drawRect(outline.adjusted(0, 0, -1, -1));
}
