/*
 * Measures and places text by its top-left corner: TextOut moves the baseline down by the font's
 * ascent.
 */
#include "views/canvas.h"

#include <QFontMetrics>
#include <QPainter>

int TextWidth(const QPainter &canvas, const QString &text) {
  return canvas.fontMetrics().horizontalAdvance(text);
}

int TextHeight(const QPainter &canvas) {
  const QFontMetrics metrics = canvas.fontMetrics();
  return metrics.ascent() + metrics.descent();
}

void TextOut(QPainter &canvas, int x, int y, const QString &text) {
  canvas.drawText(x, y + canvas.fontMetrics().ascent(), text);
}

// Drops characters until the text plus "..." fits, keeping at least one. Trailing spaces and
// control characters are then trimmed so the ellipsis follows a visible character.
QString FitText(const QPainter &canvas, const QString &text, int maxWidth) {
  if (TextWidth(canvas, text) <= maxWidth)
    return text;
  const QString ellipsis = QStringLiteral("...");
  QString cut = text;
  while (cut.size() > 1 && TextWidth(canvas, cut + ellipsis) > maxWidth)
    cut.chop(1);
  while (!cut.isEmpty() && cut.back().unicode() < 33)
    cut.chop(1);
  return cut + ellipsis;
}
