#pragma once
// The marks of a waiting premove: its two squares tinted and framed in a
// colour of their own, so it is not taken for the last move or a selection.

#include <QRect>

class QPainter;

void PaintPremoveMarks(QPainter &canvas, const QRect &from, const QRect &to);
