#include "views/palette.h"

#include <algorithm>

namespace {

struct TScheme {
  const char *Name;
  QColor Light, Dark, LastLight, LastDark, SelectedLight, SelectedDark, LabelOnLight, LabelOnDark;
};

const TScheme &Scheme(TColorScheme scheme) {
  static const TScheme schemes[BoardSchemeCount] = {
      {"Gray",
       {236, 233, 226},
       {185, 178, 164},
       {228, 217, 168},
       {201, 188, 134},
       {214, 222, 196},
       {172, 184, 146},
       {150, 134, 122},
       {236, 233, 226}},
      {"Wood",
       {247, 225, 197},
       {193, 149, 120},
       {234, 211, 138},
       {217, 187, 75},
       {222, 222, 164},
       {172, 168, 104},
       {193, 149, 120},
       {247, 225, 197}},
      {"Green and cream",
       {239, 247, 198},
       {99, 173, 74},
       {248, 246, 130},
       {182, 204, 60},
       {210, 232, 168},
       {70, 142, 56},
       {99, 173, 74},
       {239, 247, 198}},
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
QColor ColLabelOnLight = Scheme(TColorScheme::Gray).LabelOnLight;
QColor ColLabelOnDark = Scheme(TColorScheme::Gray).LabelOnDark;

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
  ColLabelOnLight = s.LabelOnLight;
  ColLabelOnDark = s.LabelOnDark;
}
