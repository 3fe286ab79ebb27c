#pragma once
// Reaching the main window's menu items and regions, and a dialog's controls,
// as a user sees them: by caption and by name.

#include <QAction>
#include <QWidget>
#include <stdexcept>
#include <string>

inline QAction *MenuItem(const QObject &owner, const QString &caption) {
  for (QAction *item : owner.findChildren<QAction *>())
    if (item->text() == caption)
      return item;
  throw std::runtime_error("no menu item " + caption.toStdString());
}

template <class TWidget = QWidget> TWidget *Region(const QObject &owner, const char *name) {
  auto *widget = owner.findChild<QWidget *>(name);
  if (!widget)
    throw std::runtime_error(std::string("no region ") + name);
  return static_cast<TWidget *>(widget);
}
