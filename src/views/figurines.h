#pragma once
// Move texts drawn with small White piece figures in place of the piece
// letters K, Q, R, B and N ("Nf3" shows a knight followed by "f3").

#include <QString>

class QPainter;

// Whether text[i] is a piece letter that a figure replaces.
bool IsFigurineLetter(const QString &text, int i);
int MoveTextWidth(const QPainter &canvas, const QString &text, bool figurines);
// Draws text with its top-left corner at (x, y) in the canvas's font and pen;
// returns the x after it.
int DrawMoveText(QPainter &canvas, int x, int y, const QString &text, bool figurines);
