/*
 * Reports the account's state to the service manager through NotifyService. READY is sent once, on
 * the first Update that finds the session online. STATUS is sent only when the text changes,
 * WATCHDOG at each interval when one is set, and STOPPING once.
 */
#include "program/servicestatus.h"

#include "base/clock.h"
#include "program/appcore.h"
#include "services/servicenotify.h"

std::string AccountStateText(const TAppCore &core, bool draining) {
  const TIcsSession &session = core.Session();
  if (session.State != ssOnline)
    return session.StatusText();
  int running = 0;
  const TIcsGame *shown = nullptr;
  // running counts every playing game, but only the first one in the session's order is named.
  for (const auto &game : session.Games) {
    if (!game->IsPlaying())
      continue;
    ++running;
    if (!shown)
      shown = game.get();
  }
  if (draining)
    return "finishing " + std::to_string(running) + (running == 1 ? " game" : " games");
  if (!shown)
    return "waiting for challenges";
  const std::string &opponent = shown->MyColor() == TSide::White ? shown->Black : shown->White;
  return "playing " + opponent + ", game " + std::to_string(shown->GameNo);
}

TServiceStatus::TServiceStatus() : PingIntervalMs(ServiceWatchdogIntervalMs()) {
  // With a watchdog interval set, the first ping is due at the first Update.
  if (PingIntervalMs > 0)
    NextPing = TickMs();
}

void TServiceStatus::Update(const TAppCore &core, bool draining) {
  if (!Ready && core.Session().State == ssOnline) {
    Ready = true;
    NotifyService("READY=1");
  }
  const std::string text = AccountStateText(core, draining);
  if (text != Shown) {
    Shown = text;
    NotifyService("STATUS=" + text);
  }
  if (PingIntervalMs > 0 && TickMs() >= NextPing) {
    NotifyService("WATCHDOG=1");
    NextPing = TickMs() + PingIntervalMs;
  }
}

void TServiceStatus::Stopping() {
  if (Stopped)
    return;
  Stopped = true;
  NotifyService("STOPPING=1");
}
