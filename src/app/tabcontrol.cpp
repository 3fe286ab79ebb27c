#include "app/tabcontrol.h"

#include <QHelpEvent>
#include <QToolTip>

TTabControl::TTabControl(QWidget *parent) : QWidget(parent), Tabs(new QTabBar(this)) {
  Tabs->setDrawBase(false);
  Tabs->setExpanding(false);
  // Titles stay whole; a strip too narrow for them all scrolls instead.
  Tabs->setElideMode(Qt::ElideNone);
  Tabs->setUsesScrollButtons(true);
  Tabs->installEventFilter(this);
}

int TTabControl::StripHeight() const {
  return Tabs->count() > 0 ? Tabs->sizeHint().height() : 0;
}

QRect TTabControl::PageRect() const {
  const int strip = StripHeight();
  return QRect(0, strip, width(), std::max(0, height() - strip));
}

QString TTabControl::TipAt(const QPoint &at) const {
  const int index = Tabs->tabAt(at);
  if (index < 0)
    return {};
  const QString tip = Tabs->tabToolTip(index);
  return tip.isEmpty() ? Tabs->tabText(index) : tip;
}

bool TTabControl::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Tabs && event->type() == QEvent::ToolTip) {
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = TipAt(help->pos());
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, Tabs);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TTabControl::resizeEvent(QResizeEvent *) {
  Tabs->setGeometry(0, 0, width(), StripHeight());
}
