#pragma once
// The window's plain text parts: the input lines, the read-only boxes and
// how lines are added to a box without losing a reader's place.

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// More than MaxBoxLines lose their first lines in steps of BoxLinesDropped.
inline constexpr int MaxBoxLines = 5500;
inline constexpr int BoxLinesDropped = 500;

// A plain child region that paints nothing of its own.
QWidget *MakePanel(QWidget *parent);
// A read-only box that keeps its newest line in view through resizes and
// new lines until the reader scrolls up.
QPlainTextEdit *MakeReadOnlyBox(QWidget *parent, bool wrap);
// An input line on the panel shade, its hint in the status line.
QLineEdit *MakeInputLine(QWidget *parent, const char *hint);
// Appends lines (one text, line breaks between them) and trims the box. The
// caret and a selection stay where they are; the view follows the end only
// when it showed the end before.
void AppendToBox(QPlainTextEdit *box, const QString &lines);
// The bold title over a pane.
void ApplyTitleFont(QLabel &title);
