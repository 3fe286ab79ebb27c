/*
 * Games holds one game per tab, index for index with the tab bar, and every addition or removal
 * changes both together. Changes of the current tab made here run under a QSignalBlocker, so
 * OnCurrentChanged fires for the user's own clicks and once at the end of Close. Middle clicks
 * reach Close through an event filter on the tab bar.
 */
#include "app/gametabs.h"

#include "app/tabcontrol.h"
#include "ics/icsgame.h"

#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

namespace {

// The style puts the close button on the left or on the right; SetCloseButton looks on that side.
QTabBar::ButtonPosition CloseSide(const QTabBar *tabs) {
  return QTabBar::ButtonPosition(
      tabs->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, tabs));
}

} // namespace

TGameTabs::TGameTabs(QWidget *parent) : QObject(parent), Strip(new TTabControl(parent)) {
  Strip->setObjectName("games");
  QTabBar *tabs = Strip->Tabs;
  tabs->setTabsClosable(true);
  tabs->installEventFilter(this);
  connect(tabs, &QTabBar::tabCloseRequested, this, [this](int index) { Close(index); });
  connect(tabs, &QTabBar::currentChanged, this, [this] {
    if (OnCurrentChanged)
      OnCurrentChanged();
  });
}

TIcsGame *TGameTabs::At(int index) const {
  return index >= 0 && index < Count() ? Games[size_t(index)] : nullptr;
}

int TGameTabs::IndexOf(const TIcsGame *game) const {
  const auto at = std::find(Games.begin(), Games.end(), game);
  return at == Games.end() ? -1 : int(at - Games.begin());
}

TIcsGame *TGameTabs::Current() const {
  return At(Strip->Tabs->currentIndex());
}

bool TGameTabs::AnyPlaying() const {
  return std::any_of(Games.begin(), Games.end(), [](TIcsGame *game) { return game->IsPlaying(); });
}

bool TGameTabs::Show(TIcsGame &game) {
  QTabBar *tabs = Strip->Tabs;
  const QString caption = QString::fromStdString(game.TabCaption());
  int index = IndexOf(&game);
  const bool added = index < 0;
  if (added) {
    Games.push_back(&game);
    index = Count() - 1;
    const QSignalBlocker blocker(tabs);
    tabs->addTab(caption);
    // A game of the user's keeps the front: others come in behind it.
    if (!AnyPlaying() || Count() == 1)
      tabs->setCurrentIndex(index);
  } else if (tabs->tabText(index) != caption) {
    tabs->setTabText(index, caption);
  }
  SetCloseButton(index, !game.IsPlaying());
  if (added && Count() == 1 && OnStripChanged)
    OnStripChanged();
  return added;
}

void TGameTabs::Select(const TIcsGame *game) {
  const int index = IndexOf(game);
  if (index < 0 || index == Strip->Tabs->currentIndex())
    return;
  const QSignalBlocker blocker(Strip->Tabs);
  Strip->Tabs->setCurrentIndex(index);
}

bool TGameTabs::Close(int index) {
  TIcsGame *game = At(index);
  if (!game || game->IsPlaying())
    return false;
  QTabBar *tabs = Strip->Tabs;
  const int selected = tabs->currentIndex();
  Games.erase(Games.begin() + index);
  {
    const QSignalBlocker blocker(tabs);
    tabs->removeTab(index);
    const int count = tabs->count();
    // With tabs 0 to 3 and 2 selected: closing 1 selects 1, the same game; closing 2 selects 2,
    // its right neighbour; closing 3 keeps 2. With 3 selected, closing 3 gives min(3, 2), the new
    // last tab.
    if (count > 0)
      tabs->setCurrentIndex(index < selected    ? selected - 1
                            : index == selected ? std::min(index, count - 1)
                                                : selected);
  }
  // The handlers run in this order, and the game is still there for OnClosed, since only its
  // pointer left Games.
  if (Games.empty() && OnStripChanged)
    OnStripChanged();
  if (OnClosed)
    OnClosed(*game);
  if (OnCurrentChanged)
    OnCurrentChanged();
  return true;
}

void TGameTabs::CloseCurrent() {
  Close(Strip->Tabs->currentIndex());
}

bool TGameTabs::eventFilter(QObject *, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::MiddleButton)
      Close(Strip->Tabs->tabAt(mouse->position().toPoint()));
  }
  return false;
}

void TGameTabs::SetCloseButton(int index, bool closable) {
  QTabBar *tabs = Strip->Tabs;
  const QTabBar::ButtonPosition side = CloseSide(tabs);
  QWidget *button = tabs->tabButton(index, side);
  // Nothing to do when the button is already there or already gone.
  if (closable == (button != nullptr))
    return;
  const QSignalBlocker blocker(tabs);
  if (!closable) {
    tabs->setTabButton(index, side, nullptr);
    button->deleteLater();
    return;
  }
  // Qt gives its close button to new tabs only: the tab comes again.
  const int selected = tabs->currentIndex();
  const QString caption = tabs->tabText(index);
  tabs->removeTab(index);
  tabs->insertTab(index, caption);
  tabs->setCurrentIndex(selected);
}
