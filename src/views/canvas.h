#pragma once
// Text on a canvas measured and placed by its top-left corner, the way every
// view lays out its lines.

#include <QString>

class QPainter;

int TextWidth(const QPainter &canvas, const QString &text);
// Ascent plus descent of the canvas's font (the same for any text).
int TextHeight(const QPainter &canvas);
// Draws text with its top-left corner at (x, y).
void TextOut(QPainter &canvas, int x, int y, const QString &text);
// The text unchanged when it fits maxWidth, otherwise cut and ended by "...".
QString FitText(const QPainter &canvas, const QString &text, int maxWidth);
