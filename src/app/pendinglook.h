/*
 * Colours and a font helper for the widgets: seven fixed RGB colours, and ApplyFont, which
 * replaces the font with one of two families, the semibold one only for style "bold", at the given
 * point size.
 */
#pragma once
// Stand-in for the shared look until the views library lands.

#include <QColor>
#include <QFont>
#include <string>

inline const QColor ColBackground(250, 250, 248);
inline const QColor ColText(34, 34, 34);
inline const QColor ColDimText(128, 124, 116);
inline const QColor ColStatusText(100, 98, 94);
inline const QColor ColAlert(176, 58, 46);
inline const QColor ColPanelShade(236, 233, 226);
inline const QColor ColPanelShade2(225, 222, 215);

inline void ApplyFont(QFont &font, const std::string &style, int size) {
  font = QFont(style == "bold" ? "IBM Plex Mono SemiBold" : "IBM Plex Mono");
  font.setPointSize(size);
}
