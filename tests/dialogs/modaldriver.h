#pragma once
// Plays the user's part in modal dialogs: each dialog that opens gets the
// next scripted action; a dialog nobody expected is noted and cancelled, so
// a test fails instead of hanging.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

class QPushButton;

class TModalDriver : public QObject {
public:
  TModalDriver();
  ~TModalDriver() override;

  // The next dialog to open gets action.
  TModalDriver &Then(std::function<void(QWidget *dialog)> action);
  // The next dialog is a message box: its text is recorded, then the
  // button with that caption is pressed.
  TModalDriver &Answer(const QString &button);
  int Pending() const { return int(Actions.size()); }

  QStringList Captions;   // of every dialog seen, in order
  QStringList Texts;      // of the message boxes answered
  QStringList Unexpected; // captions of dialogs nobody scripted

private:
  void Check();
  std::deque<std::function<void(QWidget *)>> Actions;
  QTimer Poll;
};

QPushButton *FindButton(QWidget *dialog, const QString &caption);
// Presses Escape where the dialog has its focus; a dialog still open a moment
// later is noted in stayed and closed.
void PressEscape(QWidget *dialog, QStringList &stayed);
void Click(QWidget *dialog, const QString &caption);
// The texts of the dialog's labels, buttons and check boxes that do not fit
// their place, or that stick out of the dialog.
QStringList CutOffTexts(QWidget *dialog);
// All label texts of the dialog joined by line feeds.
QString DialogText(QWidget *dialog);
