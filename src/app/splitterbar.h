#pragma once
// The window's splitters: Qt's QSplitter with a handle the window paints
// (the rail's grip, the thin lines) and that a double click can reset. The
// regions never collapse: each keeps its minimum size whatever the drag or a
// restored state asks.

#include <QSplitter>
#include <QSplitterHandle>
#include <functional>

class TSplitterBar : public QSplitterHandle {
public:
  TSplitterBar(Qt::Orientation orientation, QSplitter *parent);

  bool Hovered() const { return IsHovered; }

  std::function<void(QPainter &painter)> OnPaint;
  std::function<void()> OnDoubleClick;
  std::function<void(bool hovered)> OnHover;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  bool IsHovered = false;
};

class TSplitter : public QSplitter {
public:
  TSplitter(Qt::Orientation orientation, QWidget *parent);

  // The handle between the first and the second region.
  TSplitterBar *Bar() const;
  // Restores a saved state unless it would leave a region under its minimum
  // size; false (and nothing changed) when it is not used.
  bool RestoreChecked(const QByteArray &state);

private:
  static QList<int> SavedSizes(const QByteArray &state);
  // Every shown region would hold at least its minimum size.
  bool RegionsHaveRoom(const QList<int> &shares) const;

protected:
  QSplitterHandle *createHandle() override;
};
