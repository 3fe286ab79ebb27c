/*
 * A proxy style hands out the two toolbar extension icons as icons whose engine asks the base
 * style for the real one on first paint or measure, then keeps it; every other icon comes straight
 * from the base style. The QPointer leaves the icon empty if the style is gone before first use.
 */
#include "app/lazyiconstyle.h"

#include <QIconEngine>
#include <QPointer>

namespace {

// Asks the base style for the icon the first time it is drawn or measured.
class TLazyIconEngine : public QIconEngine {
public:
  TLazyIconEngine(QStyle *style, QStyle::StandardPixmap which) : Style(style), Which(which) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // The copy takes Real and Made along, so a copy made after first use never asks the style again.
  QIconEngine *clone() const override { return new TLazyIconEngine(*this); }

private:
  const QIcon &Icon() {
    // Made stays false while the style is missing, so a later call can still ask once a style is
    // there.
    if (!Made && Style) {
      Real = Style->standardIcon(Which);
      Made = true;
    }
    return Real;
  }

  QPointer<QStyle> Style;
  QStyle::StandardPixmap Which;
  QIcon Real;
  bool Made = false;
};

} // namespace

QIcon TLazyIconStyle::standardIcon(StandardPixmap which, const QStyleOption *option,
                                   const QWidget *widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
    return QIcon(new TLazyIconEngine(baseStyle(), which));
  return QProxyStyle::standardIcon(which, option, widget);
}
