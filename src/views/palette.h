#pragma once
// The program's colours: the fixed UI palette and the board colour scheme in
// use (one of three, chosen with SetBoardColors).

#include "services/settings.h"

#include <QColor>
#include <initializer_list>

inline const QColor ColBackground{250, 250, 248};
inline const QColor ColText{34, 34, 34};
inline const QColor ColMoveText{85, 85, 85};
inline const QColor ColDimText{128, 124, 116};
inline const QColor ColStatusText{100, 98, 94};
inline const QColor ColAccent{201, 188, 134};
inline const QColor ColAlert{176, 58, 46};
inline const QColor ColCursor{96, 92, 84};
inline const QColor ColPanelShade{236, 233, 226};
inline const QColor ColPanelShade2{225, 222, 215};
// Computer accounts in the lobby's graph and lists.
inline const QColor ColComputer{70, 110, 160};

// The square colours of the current scheme.
extern QColor ColLightSquare;
extern QColor ColDarkSquare;
extern QColor ColLastLight;
extern QColor ColLastDark;
extern QColor ColSelectedLight;
extern QColor ColSelectedDark;
extern QColor ColLabelOnLight;
extern QColor ColLabelOnDark;

// The contrast ratio of two colours by their relative luminance (1 to 21).
double ContrastRatio(const QColor &a, const QColor &b);
// The colour nearest to tint, moved towards black or white, that reads at
// the contrast ratio minimum against every one of the backgrounds.
QColor ReadableOn(const QColor &tint, std::initializer_list<QColor> backgrounds,
                  double minimum = 4.5);
// The least contrast coordinates keep against any square they stand on.
constexpr double LabelContrast = 4.5;

constexpr int BoardSchemeCount = 3;
// The schemes' names in their order, as the appearance dialog lists them.
const char *BoardSchemeName(TColorScheme scheme);
// Loads the scheme; a number outside the schemes is clamped into their range.
void SetBoardColors(TColorScheme scheme);
