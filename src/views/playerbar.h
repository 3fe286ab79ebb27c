#pragma once
// One player's row along the board's edge: the bar at the top shows the
// player whose pieces start at the top of the board (it follows the flip).
// Name and rating on the left, the material that player is ahead, the clock
// on the right. The name gives way when room is short; the clock never does.

#include "chess/position.h"
#include "views/panelview.h"

#include <QRect>
#include <QString>

class TPlayerBar : public TPanelView {
public:
  TPlayerBar(QWidget *owner, TBoardModel *model, bool atTop);

  // The side this bar shows for the model's flip; White without a model.
  TSide Side() const;
  // The height a row needs for its fonts at this widget's resolution.
  int RowHeight() const;
  // Where the last paint put the clock (empty without clocks), the name with
  // its rating, and the material ahead (empty when not ahead).
  QRect ClockRect() const { return ClockArea; }
  QRect NameRect() const { return NameArea; }
  QRect MaterialRect() const { return MaterialArea; }
  // The name as last painted, cut to its room.
  QString ShownName() const { return NameText; }

protected:
  void PanelRender(QPainter &canvas) override;

private:
  void SelectClockFont(QPainter &canvas, bool active);
  void DrawClock(QPainter &canvas, bool active, const QString &clock);
  void DrawName(QPainter &canvas, int right, int baseline);

  bool AtTop;
  QRect ClockArea, NameArea, MaterialArea;
  QString NameText;
};

// Splits "handle (1834)" into the handle and " (1834)", so that a cut name
// keeps its rating; a name without a trailing rating comes back whole.
std::pair<QString, QString> SplitRating(const QString &name);
