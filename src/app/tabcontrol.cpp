/*
 * Builds a tab strip that sits above one page layout, and hides the strip whenever it holds no
 * tabs so the page gets all the height. The widget filters the strip's tooltip events, showing a
 * tab's own tip or, when it has none, its full title.
 */
#include "app/tabcontrol.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A tab bar that leaves the layout while it has no tabs.
class TStripBar : public QTabBar {
public:
  // Starts hidden, because a new bar has no tabs.
  explicit TStripBar(QWidget *parent) : QTabBar(parent) { hide(); }

protected:
  void tabInserted(int index) override {
    QTabBar::tabInserted(index);
    setVisible(true);
  }
  void tabRemoved(int index) override {
    QTabBar::tabRemoved(index);
    // Hiding the strip with its last tab takes it out of the column layout, and the page then
    // takes that height.
    setVisible(count() > 0);
  }
};

} // namespace

TTabControl::TTabControl(QWidget *parent)
    : QWidget(parent), Tabs(new TStripBar(this)), PageBox(new QVBoxLayout) {
  Tabs->setDrawBase(false);
  Tabs->setExpanding(false);
  // Titles stay whole; a strip too narrow for them all scrolls instead.
  Tabs->setElideMode(Qt::ElideNone);
  Tabs->setUsesScrollButtons(true);
  // Lets eventFilter answer the strip's tooltip requests.
  Tabs->installEventFilter(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Tabs);
  PageBox->setContentsMargins(0, 0, 0, 0);
  PageBox->setSpacing(0);
  // Stretch 1 gives the page every pixel the strip does not use.
  column->addLayout(PageBox, 1);
}

int TTabControl::StripHeight() const {
  // Matches the strip being hidden, since a hidden bar's size hint would still give a height.
  return Tabs->count() > 0 ? Tabs->sizeHint().height() : 0;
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
    // With no tip, a tip still shown for another tab is closed.
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, Tabs);
    // The event is taken, so QTabBar's own tooltip handling never runs.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
