#pragma once
// The program's look for a form: its colours, its own font family on every
// control and the quieter face of its hint line.

class QWidget;

void StyleForm(QWidget *form);
// The program's family in place of the control's font, keeping its size, colour and style flags.
void StyleFont(QWidget *control);
