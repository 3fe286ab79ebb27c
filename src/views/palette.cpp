#include "views/palette.h"

#include <algorithm>

namespace {

struct TScheme {
  const char *Name;
  QColor Light, Dark, LastLight, LastDark, SelectedLight, SelectedDark, LabelOnLight, LabelOnDark;
};

const TScheme &Scheme(int index) {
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
  return schemes[std::clamp(index, 0, BoardSchemeCount - 1)];
}

} // namespace

QColor ColLightSquare = Scheme(0).Light;
QColor ColDarkSquare = Scheme(0).Dark;
QColor ColLastLight = Scheme(0).LastLight;
QColor ColLastDark = Scheme(0).LastDark;
QColor ColSelectedLight = Scheme(0).SelectedLight;
QColor ColSelectedDark = Scheme(0).SelectedDark;
QColor ColLabelOnLight = Scheme(0).LabelOnLight;
QColor ColLabelOnDark = Scheme(0).LabelOnDark;

const char *BoardSchemeName(int scheme) {
  return Scheme(scheme).Name;
}

void SetBoardColors(int scheme) {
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
