#pragma once
// The seeks as a graph: the expected length of a game (minutes plus two
// thirds of the increment, on a logarithmic axis) across, the seeker's
// rating up; computers are squares, people circles, rated seeks filled.
// A click on a seek reports its index; the view never talks to the server.

#include "ics/lobby.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <set>
#include <vector>

class TSeekGraph : public QWidget {
public:
  explicit TSeekGraph(QWidget *parent);

  // The seeks to show; the map must outlive the view or be replaced.
  void SetSeeks(const std::map<int, TLobbySeek> *seeks);
  // These seeks changed, came or went: only the places they were drawn at
  // and are drawn at now are painted again.
  void SeeksChanged(const std::set<int> &indexes);
  // Shown in the middle while there are no seeks.
  void SetNote(const QString &note);
  // The index of the seek drawn nearest to point, within reach of a click; -1 if none.
  int SeekAt(QPoint point) const;
  // Where the seek is drawn at the current size.
  QPointF PlaceOf(const TLobbySeek &seek) const;

  std::function<void(int index)> OnSeekClicked;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool event(QEvent *event) override;

private:
  QRectF PlotRect() const;
  void PaintAxes();
  void PaintMarks();
  double MarkRadius() const;
  QRect MarkRect(QPointF centre) const;
  const TLobbySeek *SeekNear(QPoint point) const;

  const std::map<int, TLobbySeek> *Seeks = nullptr;
  QString Note;
  QPixmap Axes; // the frame and the scales, painted once per size
  // The four marks (person or computer, unrated or rated), painted once per
  // size: copying a small picture is far cheaper than drawing a smooth shape.
  QPixmap Marks[4];
  // Where each seek was drawn by the last paint, by index.
  std::vector<std::pair<int, QRect>> Drawn;
  mutable QRectF Plot; // PlotRect at PlotSize
  mutable QSize PlotSize;
};
