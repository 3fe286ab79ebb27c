#include "app/desktopnotifier.h"

#include "services/settings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

bool NoticeWanted(const TBoardSettings &settings, TNoticeKind kind) {
  switch (kind) {
  case ntTell:
    return settings.NotifyTells;
  case ntChallenge:
    return settings.NotifyChallenges;
  case ntGameStart:
    return settings.NotifyGameStart;
  case ntGameEnd:
    return settings.NotifyGameEnd;
  }
  return false;
}

bool TDesktopNotifier::Notice(TNoticeKind kind, const QString &summary, const QString &body) {
  if (!NoticeWanted(Settings, kind) || (WindowActive && WindowActive()))
    return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(Service, "/org/freedesktop/Notifications", Service, "Notify");
  // The body is markup to most services: the server's text is shown as it is.
  QString plainBody = body.toHtmlEscaped();
  call << QString("Ostrel ICS") << uint(0) << QString() << summary << plainBody << QStringList()
       << QVariantMap() << int(-1);
  // Nothing waits for the answer: a missing service answers with an error
  // that nobody reads.
  return bus.send(call);
}
