/*
 * Keeps the lines entered in the watched line edits and walks through them with Up and Down.
 * Position points into the lines, and its value equal to the line count stands for the empty line
 * after the newest. Enter stores the text, moves Position past the end and calls OnEnter.
 */
#include "app/typedhistory.h"

#include <QKeyEvent>
#include <QLineEdit>

TTypedHistory::TTypedHistory(QObject *parent) : QObject(parent) {}

void TTypedHistory::Watch(QLineEdit *edit) {
  edit->installEventFilter(this);
}

bool TTypedHistory::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress)
    return false;
  // Only line edits are given to Watch, so the cast holds.
  return KeyDown(static_cast<QLineEdit *>(watched), static_cast<QKeyEvent *>(event)->key());
}

bool TTypedHistory::KeyDown(QLineEdit *edit, int key) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    const std::string text = edit->text().toStdString();
    edit->clear();
    if (!text.empty()) {
      if (Typed.empty() || Typed.back() != text)
        Typed.push_back(text);
      // Moving past the end makes the next Up show the newest line; an empty Enter leaves Position
      // as it was.
      Position = Typed.size();
    }
    if (OnEnter)
      OnEnter(edit, text);
    return true;
  }
  case Qt::Key_Up:
    // At the oldest line the key is not taken, so the line edit handles it itself.
    if (Position == 0)
      return false;
    Position = std::min(Position, Typed.size()) - 1;
    ShowLine(edit);
    return true;
  case Qt::Key_Down:
    // Down from the newest line reaches the empty slot and stays there. For example, with 3 lines
    // Position stops at 3, which shows an empty line.
    if (Position < Typed.size())
      ++Position;
    ShowLine(edit);
    return true;
  default:
    return false;
  }
}

void TTypedHistory::ShowLine(QLineEdit *edit) {
  edit->setText(Position < Typed.size() ? QString::fromStdString(Typed[Position]) : QString());
  // Puts the caret at the end without selecting.
  edit->end(false);
}
