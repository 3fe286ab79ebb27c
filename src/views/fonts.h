#pragma once
// The program's fonts: one of two families carried as resources, asked for
// by a style word ("ui", "bold" or "light") and a size in points.

#include <QColor>
#include <string_view>

class QFont;
class QPainter;
class QWidget;

// 0 IBM Plex Mono, 1 Space Mono; any other value selects 1.
void SetFontFamily(int index);
int FontFamily();

// Replaces the font's face, flags and size by those of the style in the
// current family.
void ApplyFont(QFont &font, std::string_view style, int size);
// The same for the canvas's font; the colour becomes the canvas's pen.
void ApplyFont(QPainter &canvas, std::string_view style, int size, const QColor &colour);
// The same for a control: its font and its text colour.
void ApplyFont(QWidget &widget, std::string_view style, int size, const QColor &colour);

// Ascent of the canvas's font in pixels.
int FontAscent(const QPainter &canvas);
