#pragma once
// The program's look for dialogs designed as forms rather than built on the
// dialog frame: its colours and its own font family on every control.

class QLabel;
class QWidget;

void StyleForm(QWidget *form);
// The program's family in place of the control's font, keeping its size, colour and style flags.
void StyleFont(QWidget *control);
// Gives a laid-out form's word-wrapped hint line the room of three lines in its
// font, so that a hint never resizes the form.
void FitHintLine(QLabel *hint);
