/*
 * Stops the text cursor's blinking once no key press, click or focus change has come for
 * BlinkForMs, by setting Qt's application-wide cursor flash time to 0. The desktop's time comes
 * back on the next activity or at destruction. An application-wide event filter feeds Activity and
 * the main loop calls Tick at DueMs; StopAtMs is -1 while stopped, so Activity calls OnDeadline
 * only when it arms a deadline anew.
 */
#include "app/cursorblink.h"

#include "base/clock.h"

#include <QApplication>
#include <QEvent>

TCursorBlink::TCursorBlink(QObject *parent)
    : QObject(parent), FlashTime(QApplication::cursorFlashTime()) {
  StopAtMs = TickMs() + BlinkForMs;
  qApp->installEventFilter(this);
}

TCursorBlink::~TCursorBlink() {
  if (Stopped)
    QApplication::setCursorFlashTime(FlashTime);
}

void TCursorBlink::Activity(int64_t nowMs) {
  if (Stopped) {
    Stopped = false;
    QApplication::setCursorFlashTime(FlashTime);
  }
  const bool hadDeadline = StopAtMs >= 0;
  StopAtMs = nowMs + BlinkForMs;
  // An armed deadline that comes too early only finds nothing due yet.
  if (!hadDeadline && OnDeadline)
    OnDeadline();
}

void TCursorBlink::Tick(int64_t nowMs) {
  if (StopAtMs < 0 || nowMs < StopAtMs)
    return;
  StopAtMs = -1;
  Stopped = true;
  QApplication::setCursorFlashTime(0);
}

bool TCursorBlink::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::MouseButtonPress:
  case QEvent::FocusIn:
    Activity(TickMs());
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}
