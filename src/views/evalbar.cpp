#include "views/evalbar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor WhiteEnd(238, 238, 232);
const QColor BlackEnd(48, 48, 52);
const QColor MidLine(200, 60, 60);

// Beyond this the bar reads as won; a mate score lies far beyond it.
constexpr double WonCentipawns = 1000.0;

} // namespace

double WhiteShare(int32_t whiteCentipawns) {
  const double clamped = std::clamp(double(whiteCentipawns), -WonCentipawns, WonCentipawns);
  // A gentle curve: small edges show, large ones do not overflow the bar.
  return 0.5 + 0.5 * std::tanh(clamped / 400.0) / std::tanh(WonCentipawns / 400.0);
}

TEvalBar::TEvalBar(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TEvalBar::SetEvaluation(int32_t whiteCentipawns) {
  const double share = WhiteShare(whiteCentipawns);
  if (share == WhitePart)
    return;
  WhitePart = share;
  update();
}

void TEvalBar::SetWhiteOnTop(bool onTop) {
  if (onTop == WhiteOnTop)
    return;
  WhiteOnTop = onTop;
  update();
}

void TEvalBar::paintEvent(QPaintEvent *) {
  QPainter canvas(this);
  const int whiteHeight = int(std::lround(WhitePart * height()));
  const QRect whiteRect = WhiteOnTop ? QRect(0, 0, width(), whiteHeight)
                                     : QRect(0, height() - whiteHeight, width(), whiteHeight);
  canvas.fillRect(rect(), BlackEnd);
  canvas.fillRect(whiteRect, WhiteEnd);
  canvas.fillRect(QRect(0, height() / 2, width(), std::max(1, height() / 200)), MidLine);
}
