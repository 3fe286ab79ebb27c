#pragma once
// The headless program as a service: it tells the service manager when the
// login is done, what the account is doing, that the loop is alive and that
// it is stopping. Without a manager every call does nothing.

#include <cstdint>
#include <string>

class TAppCore;

// "playing bob, game 12", "finishing 1 game", "waiting for challenges", or
// the session's own state while not online.
std::string AccountStateText(const TAppCore &core, bool draining);

class TServiceStatus {
public:
  TServiceStatus();
  // Every tick: READY=1 at the first login, STATUS= when the text changed,
  // WATCHDOG=1 when its time has come.
  void Update(const TAppCore &core, bool draining);
  // STOPPING=1, once.
  void Stopping();
  // When the next watchdog message is due; -1 when the manager watches nothing.
  int64_t NextDeadlineMs() const { return NextPing; }

private:
  int64_t PingIntervalMs = -1;
  int64_t NextPing = -1;
  bool Ready = false;
  bool Stopped = false;
  std::string Shown;
};
