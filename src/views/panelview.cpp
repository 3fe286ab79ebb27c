/*
 * Keeps one off-screen image per panel and repaints it on each paint. RenderBuffer sizes the image
 * to the widget at a pixel ratio, fills the background and calls the virtual PanelRender.
 * paintEvent then copies the image to the screen. SetModel and SetFontScale only store state and
 * schedule a repaint, and descendants use Sized to scale their point sizes.
 */
#include "views/panelview.h"

#include "views/palette.h"

#include <QPainter>
#include <algorithm>

TPanelView::TPanelView(QWidget *owner, TBoardModel *model) : QWidget(owner), Model(model) {
  // The buffer covers every pixel of the widget, so Qt need not clear the area before a paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColBackground);
  setPalette(colours);
}

void TPanelView::SetModel(TBoardModel *model) {
  Model = model;
  update();
}

void TPanelView::SetFontScale(double scale) {
  // Values below 1 are raised to 1 and values above are capped, e.g. 2.0 becomes 1.5.
  scale = std::clamp(scale, 1.0, MaxFontScale);
  if (scale == Scale)
    return;
  Scale = scale;
  update();
}

int TPanelView::Sized(int points) const {
  return qRound(points * Scale);
}

void TPanelView::PanelRender(QPainter &) {}

const QImage &TPanelView::RenderBuffer(qreal ratio) {
  if (ratio <= 0)
    ratio = devicePixelRatioF();
  const QSize size(std::max(width(), 1), std::max(height(), 1));
  // The image is reallocated only when the widget size or the ratio changes; otherwise it is
  // reused and refilled.
  if (BackBuffer.deviceIndependentSize() != QSizeF(size) ||
      BackBuffer.devicePixelRatio() != ratio) {
    BackBuffer = QImage(size * ratio, QImage::Format_RGB32);
    BackBuffer.setDevicePixelRatio(ratio);
    // Text on the buffer gets the same point sizes as on the screen.
    BackBuffer.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    BackBuffer.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
  }
  BackBuffer.fill(ColBackground);
  QPainter canvas(&BackBuffer);
  canvas.setBackgroundMode(Qt::TransparentMode);
  PanelRender(canvas);
  return BackBuffer;
}

void TPanelView::paintEvent(QPaintEvent *) {
  RenderBuffer();
  QPainter screen(this);
  screen.drawImage(0, 0, BackBuffer);
}
