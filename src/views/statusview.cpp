/*
 * Draws the status bar and follows every status tip in the application through an event filter
 * installed on qApp. Only a change of tip triggers a repaint. While a hint is set it replaces the
 * status message, and the right-hand text is drawn in every case.
 */
#include "views/statusview.h"

#include "views/canvas.h"
#include "views/fonts.h"
#include "views/palette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStatusTipEvent>

TStatusView::TStatusView(QWidget *owner) : TPanelView(owner, nullptr) {
  qApp->installEventFilter(this);
}

int TStatusView::PreferredHeight() const {
  QFont font;
  ApplyFont(font, "ui", 9);
  const QFontMetrics metrics(font, this);
  // 260% of one line's height leaves padding above and below; for example, ascent 10 and descent 3
  // give 33 px.
  return (metrics.ascent() + metrics.descent()) * 260 / 100;
}

bool TStatusView::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
    if (tip != HintText) {
      HintText = tip;
      update();
    }
  }
  // The filter only watches status tips and never consumes an event.
  return TPanelView::eventFilter(watched, event);
}

void TStatusView::PanelRender(QPainter &canvas) {
  ApplyFont(canvas, "ui", 9, ColStatusText);
  const int y = (height() - TextHeight(canvas)) / 2;
  TextOut(canvas, width() - TextWidth(canvas, RightText), y, RightText);
  if (!HintText.isEmpty()) {
    TextOut(canvas, 0, y, HintText);
    return;
  }
  // A status tip with an empty text clears the hint, and the status message shows again.
  canvas.setPen(StatusAlert ? ColAlert : ColStatusText);
  TextOut(canvas, 0, y, StatusText);
}
