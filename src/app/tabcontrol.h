#pragma once
// A tab strip over one shared page, as the game and chat tabs use it: the
// tabs only choose what the page shows, the page's children stay the same.
// The strip takes no room while there are no tabs.

#include <QTabBar>
#include <QWidget>

class QVBoxLayout;

class TTabControl : public QWidget {
public:
  explicit TTabControl(QWidget *parent);

  // Height of the strip; 0 while there are no tabs.
  int StripHeight() const;
  // The layout of the page under the strip, for the owner's regions.
  QVBoxLayout *Page() const { return PageBox; }
  // The tip for the tab at a point of the strip: its own, else its full title.
  QString TipAt(const QPoint &at) const;

  QTabBar *Tabs;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QVBoxLayout *PageBox;
};
