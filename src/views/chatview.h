#pragma once
// The text of a chat: word-wrapped lines stacked from the bottom up, the
// speaker's name in bold and a colour of its own, a scroll bar and wheel
// scrolling that keep a reader who scrolled back in place.

#include "ics/chats.h"
#include "views/panelview.h"

#include <QColor>
#include <string_view>
#include <vector>

class QScrollBar;

// The colour of a speaker's name: the same for a name in any letter case.
QColor NameColor(std::string_view name);

// A line as it is drawn: control characters become their visible pictures and
// a line longer than MaxShownBytes is cut (the chat keeps it whole).
QString ShownChatText(std::string_view text);

class TChatView : public TPanelView {
public:
  static constexpr size_t MaxShownBytes = 8192;

  explicit TChatView(QWidget *owner);

  // Shows another chat's lines (or none) from the newest line.
  void SetChat(const std::vector<TChatLine> *lines);
  // After a line was added to the lines shown.
  void LineAdded();
  void UpdateScrollBar();

  const std::vector<TChatLine> *Lines = nullptr;
  int32_t ScrollOffset = 0;
  QScrollBar *ScrollBar = nullptr;

protected:
  void PanelRender(QPainter &canvas) override;
  void wheelEvent(QWheelEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  int LineCount() const;
  void ScrollBarChanged(int position);
};
