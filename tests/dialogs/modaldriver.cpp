/*
 * Helpers that answer modal dialogs in tests. A TModalDriver polls every 5 ms for the active modal
 * widget and marks it with a "driven" property so it is handled once. It hands that dialog the
 * next queued action, or rejects it and records it as unexpected when the queue is empty. Click,
 * PressEscape and the text helpers find buttons and labels by caption inside the dialog an action
 * receives. Actions must be queued with Then or Answer before the code under test opens its
 * dialog, because the check runs from the timer while that dialog's event loop spins.
 */
#include "modaldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

QPushButton *FindButton(QWidget *dialog, const QString &caption) {
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->text() == caption)
      return button;
  return nullptr;
}

void Click(QWidget *dialog, const QString &caption) {
  // A caption that matches no button rejects the dialog rather than leaving it open, so a misspelt
  // caption ends the modal loop instead of hanging the test.
  if (QPushButton *button = FindButton(dialog, caption))
    button->click();
  else if (auto *box = qobject_cast<QDialog *>(dialog))
    box->done(QDialog::Rejected);
}

void PressEscape(QWidget *dialog, QStringList &stayed) {
  QWidget *focus = dialog->focusWidget();
  QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
  // The QPointer turns null if the dialog was deleted after Escape, and the 50 ms delay gives the
  // key time to close the dialog before it is judged to have stayed.
  QTimer::singleShot(50, [open = QPointer<QWidget>(dialog), &stayed] {
    if (!open || !open->isVisible())
      return;
    stayed << open->windowTitle();
    if (auto *box = qobject_cast<QDialog *>(open.data()))
      box->done(QDialog::Rejected);
  });
}

namespace {

QString ShownText(const QWidget *widget) {
  if (auto *label = qobject_cast<const QLabel *>(widget))
    return label->wordWrap() ? QString() : label->text();
  if (auto *button = qobject_cast<const QAbstractButton *>(widget))
    return button->text();
  return {};
}

} // namespace

QStringList CutOffTexts(QWidget *dialog) {
  QStringList cut;
  for (QWidget *widget : dialog->findChildren<QWidget *>()) {
    const QString text = ShownText(widget);
    if (text.isEmpty() || !widget->isVisibleTo(dialog))
      continue;
    const QRect place(widget->mapTo(dialog, QPoint(0, 0)), widget->size());
    // place.right() is the last pixel column, inclusive: in a dialog 300 wide, a widget at x 250
    // and 50 wide ends at 299 and fits, while one 51 wide ends at 300 and is cut.
    if (widget->sizeHint().width() > widget->width() || place.right() >= dialog->width())
      cut << text;
  }
  return cut;
}

QString DialogText(QWidget *dialog) {
  QStringList texts;
  for (QLabel *label : dialog->findChildren<QLabel *>())
    if (!label->text().isEmpty())
      texts << label->text();
  return texts.join('\n');
}

TModalDriver::TModalDriver() {
  connect(&Poll, &QTimer::timeout, this, &TModalDriver::Check);
  Poll.start(5);
}

TModalDriver::~TModalDriver() = default;

TModalDriver &TModalDriver::Then(std::function<void(QWidget *)> action) {
  Actions.push_back(std::move(action));
  return *this;
}

TModalDriver &TModalDriver::Answer(const QString &button) {
  return Then([this, button](QWidget *dialog) {
    // The text is read before the click, because the click may close the dialog.
    Texts << DialogText(dialog);
    Click(dialog, button);
  });
}

void TModalDriver::Check() {
  QWidget *dialog = QApplication::activeModalWidget();
  // The property keeps the driver from acting twice on one dialog, since the timer keeps firing
  // for as long as that dialog stays open.
  if (!dialog || !dialog->isVisible() || dialog->property("driven").toBool())
    return;
  dialog->setProperty("driven", true);
  Captions << dialog->windowTitle();
  if (Actions.empty()) {
    Unexpected << dialog->windowTitle() + ": " + DialogText(dialog);
    // Rejecting lets the caller's exec return, so an unscripted dialog fails the test through
    // Unexpected instead of blocking it.
    if (auto *box = qobject_cast<QDialog *>(dialog))
      box->reject();
    return;
  }
  auto action = std::move(Actions.front());
  Actions.pop_front();
  // Outside this timer's call: an action may open a nested modal box, and
  // the timer must keep running to answer it.
  QTimer::singleShot(0, dialog, [dialog, action = std::move(action)] { action(dialog); });
}
