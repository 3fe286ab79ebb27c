/*
 * Gives a form the program's look. StyleForm sets the window and text colours and the "ui" face at
 * size 10 on the form itself. It then passes each descendant that carries its own font to
 * StyleFont, and finally gives the "lblHint" label a size-9 face in the status colour and empties
 * its text. Only children that already exist when StyleForm runs are touched.
 */
#include "dialogs/styleform.h"

#include "views/fonts.h"
#include "views/palette.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

void StyleFont(QWidget *control) {
  const QFont old = control->font();
  // A font sized in pixels reports a point size of 0 or less, so the family is applied at 10
  // points and the pixel size is put back afterwards.
  const bool pixelSized = old.pointSize() <= 0 && old.pixelSize() > 0;
  QFont font;
  ApplyFont(font, old.bold() ? "bold" : "ui", pixelSized ? 10 : old.pointSize());
  if (pixelSized)
    font.setPixelSize(old.pixelSize());
  font.setItalic(old.italic());
  font.setUnderline(old.underline());
  font.setStrikeOut(old.strikeOut());
  control->setFont(font);
  QPalette colours = control->palette();
  const QColor text = colours.color(QPalette::WindowText);
  // The text colour is replaced only when the control has no palette of its own, or when its text
  // still has the application's default colour; a control given another text colour keeps it.
  if (!control->testAttribute(Qt::WA_SetPalette) ||
      text == QApplication::palette().color(QPalette::WindowText)) {
    colours.setColor(QPalette::WindowText, ColText);
    control->setPalette(colours);
  }
}

void StyleForm(QWidget *form) {
  QPalette colours = form->palette();
  colours.setColor(QPalette::Window, ColBackground);
  colours.setColor(QPalette::WindowText, ColText);
  form->setPalette(colours);
  form->setAutoFillBackground(true);
  QFont formFont;
  ApplyFont(formFont, "ui", 10);
  form->setFont(formFont);
  for (QWidget *control : form->findChildren<QWidget *>())
    if (control->testAttribute(Qt::WA_SetFont))
      StyleFont(control);
  if (auto *hint = form->findChild<QLabel *>("lblHint")) {
    QFont hintFont;
    ApplyFont(hintFont, "ui", 9);
    hint->setFont(hintFont);
    QPalette hintColours = hint->palette();
    hintColours.setColor(QPalette::WindowText, ColStatusText);
    hint->setPalette(hintColours);
    hint->clear();
  }
}
