/*
 * Plots lobby seeks as marks on a logarithmic time axis against a clamped rating axis, and maps
 * clicks and tooltips back to the nearest seek. The axes and the four mark shapes are painted into
 * cached pixmaps, which paintEvent rebuilds after a resize, a font change or a new pixel ratio.
 * Each paint copies only the dirty part of the axes and redraws the marks that overlap it. Drawn
 * records each seek's mark rectangle in key order, so SeeksChanged can repaint both the old and
 * the new place of a changed seek. The seek map is held by pointer only.
 */
#include "views/seekgraph.h"

#include "base/text.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

constexpr double LongestMinutes = 120;
constexpr double LowestRating = 500;
constexpr double HighestRating = 2800;
constexpr int TimeTicks[] = {1, 2, 3, 5, 10, 15, 30, 60, 120};
constexpr int RatingTicks[] = {1000, 1500, 2000, 2500};

// For example, 3 minutes with increment 3 gives 5.
double ExpectedMinutes(const TLobbySeek &seek) {
  return seek.Minutes + seek.Increment * 2.0 / 3.0;
}

// log1p spreads the short games out: 0 maps to 0 and 120 to 1, 10 minutes gives log 11 / log 121 =
// 0.5, and longer games sit on the right edge.
double TimeShare(double minutes) {
  return std::log1p(std::clamp(minutes, 0.0, LongestMinutes)) / std::log1p(LongestMinutes);
}

// Guests and unrated seekers have no number: they sit on the floor.
double RatingShare(const std::string &rating) {
  // Only the digits before the first non-digit are read, so "1834P" reads as 1834; 1650 maps to
  // (1650 - 500) / 2300 = 0.5.
  const double value = ToInt(rating.substr(0, rating.find_first_not_of("0123456789")), 0);
  return std::clamp((value - LowestRating) / (HighestRating - LowestRating), 0.0, 1.0);
}

QString Describe(const TLobbySeek &seek) {
  return QString::fromStdString(seek.Player + (seek.Computer ? "(C)" : "") + " " + seek.Rating +
                                "  " + std::to_string(seek.Minutes) + " " +
                                std::to_string(seek.Increment) + " " +
                                (seek.Rated ? "rated " : "unrated ") + seek.Type);
}

// Screen y grows downward, so the rating share is subtracted from the bottom.
QPointF PlaceIn(const QRectF &plot, const TLobbySeek &seek) {
  return {plot.left() + TimeShare(ExpectedMinutes(seek)) * plot.width(),
          plot.bottom() - RatingShare(seek.Rating) * plot.height()};
}

} // namespace

TSeekGraph::TSeekGraph(QWidget *parent) : QWidget(parent) {
  setObjectName("seek graph");
  // The axes picture covers the whole graph.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setStatusTip("The seeks: length of the game across, rating up; squares are computers, "
               "filled marks rated seeks. Click a seek to play it");
}

void TSeekGraph::SetSeeks(const std::map<int, TLobbySeek> *seeks) {
  Seeks = seeks;
  update();
}

void TSeekGraph::SeeksChanged(const std::set<int> &indexes) {
  // The note comes or goes with the last seek: the whole plot changes.
  if (!Seeks || Seeks->empty() || Drawn.empty()) {
    update();
    return;
  }
  const QRectF plot = PlotRect();
  for (int index : indexes) {
    // The binary search is valid because paintEvent fills Drawn while iterating a std::map, so the
    // indexes are in ascending order.
    const auto drawn = std::lower_bound(
        Drawn.begin(), Drawn.end(), index,
        [](const std::pair<int, QRect> &each, int wanted) { return each.first < wanted; });
    if (drawn != Drawn.end() && drawn->first == index)
      update(drawn->second);
    if (const auto seek = Seeks->find(index); seek != Seeks->end())
      update(MarkRect(PlaceIn(plot, seek->second)));
  }
}

void TSeekGraph::SetNote(const QString &note) {
  if (note == Note)
    return;
  Note = note;
  update();
}

QRectF TSeekGraph::PlotRect() const {
  // The plot is recomputed only when the size differs; changeEvent clears PlotSize on a font
  // change because the margins depend on the font.
  if (PlotSize == size())
    return Plot;
  const QFontMetrics metrics(font());
  // The left margin fits the widest rating label plus 8 pixels, and the bottom margin fits one
  // line of time labels.
  const double left = metrics.horizontalAdvance("2500") + 8;
  const double bottom = metrics.height() + 6;
  Plot = QRectF(left, 6, std::max(1.0, width() - left - 8), std::max(1.0, height() - bottom - 6));
  PlotSize = size();
  return Plot;
}

void TSeekGraph::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) {
    PlotSize = QSize();
    Axes = QPixmap();
  }
  QWidget::changeEvent(event);
}

QPointF TSeekGraph::PlaceOf(const TLobbySeek &seek) const {
  return PlaceIn(PlotRect(), seek);
}

void TSeekGraph::resizeEvent(QResizeEvent *event) {
  Axes = QPixmap();
  QWidget::resizeEvent(event);
}

void TSeekGraph::PaintAxes() {
  const qreal ratio = devicePixelRatioF();
  // The pixmap is allocated in device pixels so the grid stays sharp; setting the ratio lets the
  // painting below use logical units.
  Axes = QPixmap(size() * ratio);
  Axes.setDevicePixelRatio(ratio);
  Axes.fill(ColBackground);
  QPainter canvas(&Axes);
  ApplyFont(canvas, "ui", 8, ColDimText);
  const QRectF plot = PlotRect();
  canvas.fillRect(plot, ColPanelShade);
  const QFontMetrics metrics(canvas.font());
  double labelsEnd = -1e9; // a label that would touch the one before is left out
  for (int minutes : TimeTicks) {
    const double x = plot.left() + TimeShare(minutes) * plot.width();
    canvas.setPen(ColPanelShade2);
    canvas.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    const QString label = QString::number(minutes);
    // A centred label is pulled left when needed, so the last one stays inside the widget.
    const double left = std::min(x - metrics.horizontalAdvance(label) / 2.0,
                                 width() - 1.0 - metrics.horizontalAdvance(label));
    // A label is skipped when it would start within a space's width of the previous label's end.
    if (left < labelsEnd + metrics.horizontalAdvance(' '))
      continue;
    canvas.setPen(ColDimText);
    canvas.drawText(QPointF(left, plot.bottom() + 3 + metrics.ascent()), label);
    labelsEnd = left + metrics.horizontalAdvance(label);
  }
  for (int rating : RatingTicks) {
    // The tick values pass through RatingShare, so a gridline sits where a seek of that rating
    // lands.
    const double y = plot.bottom() - RatingShare(std::to_string(rating)) * plot.height();
    canvas.setPen(ColPanelShade2);
    canvas.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    canvas.setPen(ColDimText);
    const QString label = QString::number(rating);
    canvas.drawText(
        QPointF(plot.left() - 4 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2.0 - 1),
        label);
  }
}

double TSeekGraph::MarkRadius() const {
  // The radius grows with the smaller side, with a 2.5-pixel minimum: 350 pixels gives 5.
  return std::max(2.5, std::min(width(), height()) / 70.0);
}

void TSeekGraph::PaintMarks() {
  const qreal ratio = devicePixelRatioF();
  const double radius = MarkRadius();
  // Three pixels beyond the diameter leave room for the pen and antialiasing; radius 5 gives a
  // side of 13.
  const int side = int(std::ceil(2 * radius + 3));
  // Bit 1 of kind means computer and bit 0 rated, the same layout paintEvent uses to pick Marks.
  for (int kind = 0; kind < 4; ++kind) {
    const bool computer = kind & 2, rated = kind & 1;
    QPixmap &mark = Marks[kind];
    mark = QPixmap(QSize(side, side) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter canvas(&mark);
    canvas.setRenderHint(QPainter::Antialiasing);
    const QColor colour = computer ? ColComputer : ColText;
    canvas.setPen(QPen(colour, 1.2));
    canvas.setBrush(rated ? QBrush(colour) : QBrush(ColBackground));
    const QRectF shape(side / 2.0 - radius, side / 2.0 - radius, 2 * radius, 2 * radius);
    if (computer)
      canvas.drawRect(shape);
    else
      canvas.drawEllipse(shape);
  }
}

QRect TSeekGraph::MarkRect(QPointF centre) const {
  // Computed the same way as in PaintMarks, so the update rectangle covers the mark's pixmap
  // exactly.
  const int side = int(std::ceil(2 * MarkRadius() + 3));
  const double half = side / 2.0;
  return QRect(int(std::round(centre.x() - half)), int(std::round(centre.y() - half)), side, side);
}

void TSeekGraph::paintEvent(QPaintEvent *event) {
  // The marks are rebuilt along with the axes because their radius depends on the size, and a
  // resize clears Axes.
  if (Axes.isNull() || Axes.devicePixelRatio() != devicePixelRatioF()) {
    PaintAxes();
    PaintMarks();
  }
  QPainter canvas(this);
  const QRegion &dirty = event->region();
  const qreal ratio = Axes.devicePixelRatio();
  // Only the dirty rectangles are copied, with the source scaled to device pixels.
  for (const QRect &part : dirty)
    canvas.drawPixmap(part, Axes,
                      QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
  // Rebuilt from every seek on each paint, including partial ones, so Drawn always lists all
  // marks.
  Drawn.clear();
  if (!Seeks || Seeks->empty()) {
    ApplyFont(canvas, "ui", 9, ColDimText);
    canvas.drawText(PlotRect(), Qt::AlignCenter | Qt::TextWordWrap, Note);
    return;
  }
  const QRectF plot = PlotRect();
  for (const auto &[index, seek] : *Seeks) {
    const QRect place = MarkRect(PlaceIn(plot, seek));
    Drawn.emplace_back(index, place);
    if (dirty.intersects(place))
      canvas.drawPixmap(place.topLeft(), Marks[(seek.Computer ? 2 : 0) | (seek.Rated ? 1 : 0)]);
  }
}

const TLobbySeek *TSeekGraph::SeekNear(QPoint point) const {
  if (!Seeks)
    return nullptr;
  // The reach grows with the widget, with a 6-pixel minimum. Distances stay squared, so best
  // starts at reach squared.
  const double reach = std::max(6.0, std::min(width(), height()) / 40.0);
  const TLobbySeek *nearest = nullptr;
  double best = reach * reach;
  const QRectF plot = PlotRect();
  for (const auto &[index, seek] : *Seeks) {
    const QPointF offset = PlaceIn(plot, seek) - QPointF(point);
    const double distance = offset.x() * offset.x() + offset.y() * offset.y();
    // With <=, a seek at an equal distance that comes later in key order wins.
    if (distance <= best) {
      best = distance;
      nearest = &seek;
    }
  }
  return nearest;
}

int TSeekGraph::SeekAt(QPoint point) const {
  const TLobbySeek *seek = SeekNear(point);
  return seek ? seek->Index : -1;
}

void TSeekGraph::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  const int index = SeekAt(event->position().toPoint());
  // An index of -1 means no seek was within reach, and nothing is called.
  if (index >= 0 && OnSeekClicked)
    OnSeekClicked(index);
}

bool TSeekGraph::event(QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    const auto *help = static_cast<QHelpEvent *>(event);
    if (const TLobbySeek *seek = SeekNear(help->pos()))
      QToolTip::showText(help->globalPos(), Describe(*seek), this);
    else
      QToolTip::hideText();
    // Every tooltip event is taken here; with no seek near, any shown tip is hidden.
    return true;
  }
  return QWidget::event(event);
}
