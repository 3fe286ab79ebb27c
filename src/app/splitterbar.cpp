/*
 * Gives the window's splitters handles whose painting, double click and hover are left to
 * callbacks, and restores saved layouts only when every shown region keeps its minimum size.
 * TSplitter makes each of its handles a TSplitterBar, so Bar() can hand out the first inner one
 * for the owner to set up. RestoreChecked checks the sizes decoded from the saved state, then
 * checks the sizes the splitter really settles on, and puts the previous state back when the
 * second check fails.
 */
#include "app/splitterbar.h"

#include <QDataStream>
#include <QMouseEvent>
#include <QPainter>

TSplitterBar::TSplitterBar(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent) {
  // Qt does not erase the handle before painting, so OnPaint must cover the whole handle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Makes Qt repaint the handle when the mouse enters or leaves it.
  setAttribute(Qt::WA_Hover);
}

void TSplitterBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (OnPaint)
    OnPaint(painter);
}

void TSplitterBar::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && OnDoubleClick)
    OnDoubleClick();
}

void TSplitterBar::enterEvent(QEnterEvent *event) {
  QSplitterHandle::enterEvent(event);
  // Set before OnHover runs, so a callback that repaints can already read Hovered().
  IsHovered = true;
  if (OnHover)
    OnHover(true);
}

void TSplitterBar::leaveEvent(QEvent *event) {
  QSplitterHandle::leaveEvent(event);
  IsHovered = false;
  if (OnHover)
    OnHover(false);
}

TSplitter::TSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent) {
  // A drag can never shrink a region to nothing.
  setChildrenCollapsible(false);
  setOpaqueResize(true);
}

QSplitterHandle *TSplitter::createHandle() {
  // QSplitter asks for a handle per added widget, so every handle here is a TSplitterBar; Bar()
  // relies on this for its static_cast.
  return new TSplitterBar(orientation(), this);
}

TSplitterBar *TSplitter::Bar() const {
  // handle(0) sits before the first region and is never shown; handle(1) lies between the first
  // and the second.
  return count() > 1 ? static_cast<TSplitterBar *>(handle(1)) : nullptr;
}

// The sizes a saved state holds, as QSplitter::saveState writes them.
QList<int> TSplitter::SavedSizes(const QByteArray &state) {
  QDataStream stream(state);
  stream.setVersion(QDataStream::Qt_5_0);
  qint32 marker = 0, version = 0;
  QList<int> shares;
  stream >> marker >> version >> shares;
  // A short or broken state gives an empty list, which RegionsHaveRoom rejects unless the splitter
  // has no regions.
  return stream.status() == QDataStream::Ok ? shares : QList<int>();
}

bool TSplitter::RegionsHaveRoom(const QList<int> &shares) const {
  if (shares.size() != count())
    return false;
  for (int i = 0; i < count(); ++i) {
    const QWidget *region = widget(i);
    if (region->isHidden())
      continue;
    // As the splitter itself reads it: a minimum set by hand wins over the hint.
    const QSize set = region->minimumSize();
    const QSize hint = region->minimumSizeHint();
    const int need = orientation() == Qt::Horizontal
                         ? (set.width() > 0 ? set.width() : hint.width())
                         : (set.height() > 0 ? set.height() : hint.height());
    // A region with no minimum still needs one pixel. For example, with a minimum hint width of
    // 120 and none set by hand, a share of 100 fails.
    if (shares.value(i) < std::max(need, 1))
      return false;
  }
  return true;
}

bool TSplitter::RestoreChecked(const QByteArray &state) {
  if (state.isEmpty())
    return false;
  if (!RegionsHaveRoom(SavedSizes(state)))
    return false;
  const QByteArray kept = saveState();
  // The splitter may fit the saved sizes to its present size, so the sizes it actually takes are
  // checked again below.
  if (!restoreState(state))
    return false;
  if (RegionsHaveRoom(sizes()))
    return true;
  restoreState(kept);
  return false;
}
