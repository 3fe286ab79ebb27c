/*
 * Draws and measures move text in which a piece letter is replaced by a small piece picture.
 * IsFigurineLetter decides which letters are replaced. MoveTextWidth and DrawMoveText both give
 * each figure FigureSize plus one pixel, so a measured width matches what is drawn.
 */
#include "views/figurines.h"

#include "views/canvas.h"
#include "views/pieceimages.h"

#include <QPainter>
#include <cmath>

namespace {

// Zero marks a letter that is not a piece letter. The other codes are passed unchanged to
// PieceImage.
int PieceOfLetter(QChar letter) {
  switch (letter.unicode()) {
  case 'K':
    return 6;
  case 'Q':
    return 5;
  case 'R':
    return 4;
  case 'B':
    return 3;
  case 'N':
    return 2;
  default:
    return 0;
  }
}

int FigureSize(const QPainter &canvas) {
  // The figure is a little smaller than the line height, so it fits inside the text row.
  return static_cast<int>(std::lround(TextHeight(canvas) * 0.92));
}

} // namespace

bool IsFigurineLetter(const QString &text, int i) {
  // A capital counts only at the start of the text or after a space, '(', '.' or '='. So "1.Nf3"
  // and "e8=Q" get figures, but the K in "OK" does not.
  if (i < 0 || i >= text.size() || PieceOfLetter(text[i]) == 0)
    return false;
  if (i == 0)
    return true;
  const QChar before = text[i - 1];
  return before == u' ' || before == u'(' || before == u'.' || before == u'=';
}

int MoveTextWidth(const QPainter &canvas, const QString &text, bool figurines) {
  if (!figurines)
    return TextWidth(canvas, text);
  QString letters;
  int figures = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (IsFigurineLetter(text, i))
      ++figures;
    else
      letters += text[i];
  }
  return TextWidth(canvas, letters) + figures * (FigureSize(canvas) + 1);
}

int DrawMoveText(QPainter &canvas, int x, int y, const QString &text, bool figurines) {
  if (!figurines) {
    TextOut(canvas, x, y, text);
    return x + TextWidth(canvas, text);
  }
  const int f = FigureSize(canvas);
  // This centres the figure vertically in the text line.
  const int figureTop = y + (TextHeight(canvas) - f) / 2;
  QString run;
  // Pending letters are drawn before each figure so the output keeps the text's order. The final
  // flush after the loop draws the trailing letters.
  const auto flush = [&] {
    if (run.isEmpty())
      return;
    TextOut(canvas, x, y, run);
    x += TextWidth(canvas, run);
    run.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    if (!IsFigurineLetter(text, i)) {
      run += text[i];
      continue;
    }
    flush();
    canvas.drawImage(x, figureTop, PieceImage(PieceOfLetter(text[i]), f));
    x += f + 1;
  }
  flush();
  return x;
}
