#include "app/textboxes.h"

#include "views/fonts.h"
#include "views/palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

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
