#pragma once
// A tab strip over one shared page, as the game and chat tabs use it: the
// tabs only choose what the page shows, the page's children stay the same.

#include <QTabBar>
#include <QWidget>

class TTabControl : public QWidget {
public:
  explicit TTabControl(QWidget *parent);

  // Height of the strip; 0 while there are no tabs.
  int StripHeight() const;
  // The page: the rectangle under the strip.
  QRect PageRect() const;
  // The tip for the tab at a point of the strip: its own, else its full title.
  QString TipAt(const QPoint &at) const;

  QTabBar *Tabs;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
};
