/*
 * Holds one program-wide font family choice, set by SetFontFamily. ApplyFont builds a fresh QFont
 * from a style word and a point size in that family. The painter and widget overloads build that
 * font and then install it together with a text colour.
 */
#include "views/fonts.h"

#include "views/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace {
int Family = 0;
}

void SetFontFamily(int index) {
  // Any nonzero index becomes 1, so Family is only ever 0 or 1.
  Family = index == 0 ? 0 : 1;
}

int FontFamily() {
  return Family;
}

void ApplyFont(QFont &font, std::string_view style, int size) {
  // Starting from a default font drops any flags left over from the font's previous use.
  font = QFont();
  if (Family == 1) {
    font.setFamily(QStringLiteral("Space Mono"));
    font.setBold(style == "bold");
    // Space Mono expresses bold only by the bold flag and is set smaller, never below 7. For
    // example, size 10 becomes 10*92/100 = 9.
    size = std::max(size * 92 / 100, 7);
  } else if (style == "light") {
    font.setFamily(QStringLiteral("IBM Plex Mono Light"));
  } else if (style == "bold") {
    font.setFamily(QStringLiteral("IBM Plex Mono SemiBold"));
  } else {
    font.setFamily(QStringLiteral("IBM Plex Mono"));
  }
  // The size is kept at one point or more.
  font.setPointSize(std::max(size, 1));
  // Smooth glyphs at their designed widths: hinting only along the vertical.
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferVerticalHinting);
}

void ApplyFont(QPainter &canvas, std::string_view style, int size, const QColor &colour) {
  QFont font;
  ApplyFont(font, style, size);
  canvas.setFont(font);
  canvas.setPen(colour);
}

void ApplyFont(QWidget &widget, std::string_view style, int size, const QColor &colour) {
  QFont font;
  ApplyFont(font, style, size);
  widget.setFont(font);
  // The widget's palette is copied so that its other roles stay as they are. Setting three text
  // roles colours labels, text fields and buttons alike.
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget.setPalette(palette);
}

int FontAscent(const QPainter &canvas) {
  const int ascent = canvas.fontMetrics().ascent();
  if (ascent > 0)
    return ascent;
  // When the metrics report no positive ascent, four fifths of the line height is used instead.
  // For example, height 15 gives 12.
  return canvas.fontMetrics().height() * 4 / 5;
}
