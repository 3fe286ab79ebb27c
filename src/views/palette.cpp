/*
 * Holds the board colour schemes and the current scheme's colours as globals, initialised to Gray
 * at start-up. SetBoardColors copies a scheme into them. It also derives the coordinate label
 * colours by moving the opposite square colour towards black or white until every shade of its
 * square meets LabelContrast. ContrastRatio follows the WCAG relative-luminance contrast formula.
 */
#include "views/palette.h"

#include <algorithm>
#include <cmath>

namespace {

struct TScheme {
  const char *Name;
  QColor Light, Dark, LastLight, LastDark, SelectedLight, SelectedDark;
};

const TScheme &Scheme(TColorScheme scheme) {
  // The entries are listed in TColorScheme's order. Scheme clamps the index, so an out-of-range
  // value picks the first or last entry.
  static const TScheme schemes[BoardSchemeCount] = {
      {"Gray",
       {236, 233, 226},
       {185, 178, 164},
       {228, 217, 168},
       {201, 188, 134},
       {214, 222, 196},
       {172, 184, 146}},
      {"Wood",
       {247, 225, 197},
       {193, 149, 120},
       {234, 211, 138},
       {217, 187, 75},
       {222, 222, 164},
       {172, 168, 104}},
      {"Green and cream",
       {239, 247, 198},
       {99, 173, 74},
       {248, 246, 130},
       {182, 204, 60},
       {210, 232, 168},
       {70, 142, 56}},
  };
  return schemes[std::clamp(static_cast<int>(scheme), 0, BoardSchemeCount - 1)];
}

} // namespace

QColor ColLightSquare = Scheme(TColorScheme::Gray).Light;
QColor ColDarkSquare = Scheme(TColorScheme::Gray).Dark;
QColor ColLastLight = Scheme(TColorScheme::Gray).LastLight;
QColor ColLastDark = Scheme(TColorScheme::Gray).LastDark;
QColor ColSelectedLight = Scheme(TColorScheme::Gray).SelectedLight;
QColor ColSelectedDark = Scheme(TColorScheme::Gray).SelectedDark;

namespace {

double RelativeLuminance(const QColor &colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    // This linearises an sRGB channel before the channels are weighted into luminance.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
         0.0722 * linear(colour.blue());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  // The 0.05 offsets bound the ratio. For example, white against black gives 1.05 / 0.05 = 21, and
  // equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &tint, std::initializer_list<QColor> backgrounds, double minimum) {
  const auto readable = [&](const QColor &colour) {
    return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor &background) {
      return ContrastRatio(colour, background) >= minimum;
    });
  };
  const auto towards = [&](const QColor &end, int percent) {
    // Integer blending of the tint with the end colour: 0 gives the tint and 100 gives the end
    // colour.
    return QColor((tint.red() * (100 - percent) + end.red() * percent) / 100,
                  (tint.green() * (100 - percent) + end.green() * percent) / 100,
                  (tint.blue() * (100 - percent) + end.blue() * percent) / 100);
  };
  // Blends are tried in 2% steps, black before white at each step. The first readable colour is
  // returned, so the least change wins and black wins a tie.
  for (int percent = 0; percent <= 100; percent += 2)
    for (const QColor &end : {QColor(Qt::black), QColor(Qt::white)})
      if (const QColor colour = towards(end, percent); readable(colour))
        return colour;
  // This is reached only when even pure black and pure white fail against some background.
  return QColor(Qt::black);
}

namespace {

// Coordinates take the other square's colour, darkened or lightened until
// they read on every shade their square takes (plain, last move, selected).
QColor LabelOnLight(const TScheme &s) {
  return ReadableOn(s.Dark, {s.Light, s.LastLight, s.SelectedLight}, LabelContrast);
}
QColor LabelOnDark(const TScheme &s) {
  return ReadableOn(s.Light, {s.Dark, s.LastDark, s.SelectedDark}, LabelContrast);
}

} // namespace

// The label colours are computed during static initialisation, which uses Scheme and ReadableOn
// from this file.
QColor ColLabelOnLight = LabelOnLight(Scheme(TColorScheme::Gray));
QColor ColLabelOnDark = LabelOnDark(Scheme(TColorScheme::Gray));

const char *BoardSchemeName(TColorScheme scheme) {
  return Scheme(scheme).Name;
}

void SetBoardColors(TColorScheme scheme) {
  const TScheme &s = Scheme(scheme);
  ColLightSquare = s.Light;
  ColDarkSquare = s.Dark;
  ColLastLight = s.LastLight;
  ColLastDark = s.LastDark;
  ColSelectedLight = s.SelectedLight;
  ColSelectedDark = s.SelectedDark;
  // The labels are recomputed with each scheme, because they depend on all three shades of each
  // square colour.
  ColLabelOnLight = LabelOnLight(s);
  ColLabelOnDark = LabelOnDark(s);
}
