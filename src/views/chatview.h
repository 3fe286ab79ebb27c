#pragma once
// The text of a chat: word-wrapped lines stacked from the bottom up, each
// after the time it came, the speaker's name in bold and a colour of its own,
// a scroll bar and wheel scrolling that keep a reader who scrolled back in
// place. A handle under the mouse answers a right click and a double click.

#include "ics/chats.h"
#include "views/panelview.h"

#include <QColor>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QScrollBar;

// The colour of a speaker's name: the same for a name in any letter case.
QColor NameColor(std::string_view name);

// A line as it is drawn: control characters become their visible pictures and
// a line longer than MaxShownBytes is cut (the chat keeps it whole).
QString ShownChatText(std::string_view text);

// The time of a chat line as it is shown: "14:05" in the local time zone.
QString ChatTimeText(int64_t wallMs);

// The handle a chat word holds, by the session's rules ("Anna(1500):" gives
// "Anna"); empty when the word holds none.
std::string HandleInWord(std::string_view word);

class TChatView : public TPanelView {
public:
  static constexpr size_t MaxShownBytes = 8192;

  explicit TChatView(QWidget *owner);

  // Shows another chat's lines (or none) from the newest line.
  void SetChat(const std::vector<TChatLine> *lines);
  // After a line was added to the lines shown.
  void LineAdded();
  void UpdateScrollBar();
  // The handle of the word drawn at point (as last painted); empty if none.
  std::string HandleAt(QPoint point) const;
  // Where the word was last painted; empty when it is not in view.
  QRect WordRect(std::string_view word) const;

  const std::vector<TChatLine> *Lines = nullptr;
  int32_t ScrollOffset = 0;
  QScrollBar *ScrollBar = nullptr;
  bool ShowTimes = true;

  // A right click on a handle (globalPos: where the menu opens) and a
  // double click on one.
  std::function<void(const std::string &handle, QPoint globalPos)> OnNameMenu;
  std::function<void(const std::string &handle)> OnNameDoubleClick;

protected:
  void PanelRender(QPainter &canvas) override;
  void wheelEvent(QWheelEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  int LineCount() const;
  void ScrollBarChanged(int position);

  // The words of the last paint and where they were drawn.
  struct TWordBox {
    QRect Box;
    std::string Word;
  };
  std::vector<TWordBox> Words;
};
