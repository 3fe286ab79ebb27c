#pragma once
// The one-line status bar: the status message (or the hint of whatever is
// under the mouse) on the left, another text at the right end.

#include "views/panelview.h"

#include <QString>

class TStatusView : public TPanelView {
public:
  explicit TStatusView(QWidget *owner);

  // Height that fits one line of the status font.
  int PreferredHeight() const;

  QString StatusText;
  bool StatusAlert = false;
  QString RightText;
  // The application's current hint; followed from the status tips that the
  // controls and menus send while the mouse moves over them.
  QString HintText;

protected:
  void PanelRender(QPainter &canvas) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};
