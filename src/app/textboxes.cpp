#include "app/textboxes.h"

#include "views/fonts.h"
#include "views/palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <memory>

namespace {

// Remembers whether the reader left the box at its end, so that a resize
// (which moves the end away without the reader doing anything) brings it
// back. Any move away from the end stops the following; only the reader's
// own scrolling to the end starts it again, as a relayout passes through
// values of its own.
void FollowEnd(QPlainTextEdit *box) {
  QScrollBar *bar = box->verticalScrollBar();
  auto following = std::make_shared<bool>(true);
  QObject::connect(bar, &QScrollBar::valueChanged, box, [bar, following](int value) {
    if (value < bar->maximum())
      *following = false;
  });
  QObject::connect(bar, &QScrollBar::actionTriggered, box, [bar, following](int) {
    *following = bar->sliderPosition() >= bar->maximum();
  });
  QObject::connect(bar, &QScrollBar::rangeChanged, box, [bar, following](int, int maximum) {
    if (*following && bar->value() != maximum)
      bar->setValue(maximum);
  });
}

} // namespace

QWidget *MakePanel(QWidget *parent) {
  auto *panel = new QWidget(parent);
  panel->setAutoFillBackground(false);
  return panel;
}

QPlainTextEdit *MakeReadOnlyBox(QWidget *parent, bool wrap) {
  auto *box = new QPlainTextEdit(parent);
  box->setReadOnly(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // Nobody undoes in a read-only box: an undo record per line would grow
  // without bound.
  box->setUndoRedoEnabled(false);
  QPalette colours = box->palette();
  colours.setColor(QPalette::Base, ColBackground);
  colours.setColor(QPalette::Text, ColText);
  box->setPalette(colours);
  FollowEnd(box);
  return box;
}

QLineEdit *MakeInputLine(QWidget *parent, const char *hint) {
  auto *edit = new QLineEdit(parent);
  edit->setStatusTip(hint);
  QPalette colours = edit->palette();
  // Half way between the background and the panel shade, rounded down per channel.
  colours.setColor(QPalette::Base, QColor((ColBackground.red() + ColPanelShade.red()) / 2,
                                          (ColBackground.green() + ColPanelShade.green()) / 2,
                                          (ColBackground.blue() + ColPanelShade.blue()) / 2));
  edit->setPalette(colours);
  edit->setFrame(false);
  return edit;
}

void AppendToBox(QPlainTextEdit *box, const QString &lines) {
  QScrollBar *bar = box->verticalScrollBar();
  const bool atEnd = bar->value() >= bar->maximum();
  const int kept = bar->value();
  box->appendPlainText(lines);
  const int count = box->document()->blockCount();
  if (count > MaxBoxLines) {
    const int dropped =
        (count - MaxBoxLines + BoxLinesDropped - 1) / BoxLinesDropped * BoxLinesDropped;
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, dropped);
    cursor.removeSelectedText();
    if (!atEnd)
      bar->setValue(std::max(0, kept - dropped));
  }
  if (atEnd)
    bar->setValue(bar->maximum());
}

void ApplyTitleFont(QLabel &title) {
  ApplyFont(title, "bold", 9, ColText);
  QFont bold = title.font();
  bold.setBold(true);
  title.setFont(bold);
}
