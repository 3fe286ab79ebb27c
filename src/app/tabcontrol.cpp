#include "app/tabcontrol.h"

TTabControl::TTabControl(QWidget *parent) : QWidget(parent), Tabs(new QTabBar(this)) {
  Tabs->setDrawBase(false);
  Tabs->setExpanding(false);
  Tabs->setElideMode(Qt::ElideRight);
}

int TTabControl::StripHeight() const {
  return Tabs->count() > 0 ? Tabs->sizeHint().height() : 0;
}

QRect TTabControl::PageRect() const {
  const int strip = StripHeight();
  return QRect(0, strip, width(), std::max(0, height() - strip));
}

void TTabControl::resizeEvent(QResizeEvent *) {
  Tabs->setGeometry(0, 0, width(), StripHeight());
}
