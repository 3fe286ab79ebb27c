// What the service manager's environment asks of the program: whether and
// how often it wants to hear that the program is alive.

#include "services/servicenotify.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

void SetOrClear(const char *name, const std::string &value) {
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
}

TEST(ServiceNotify, TheWatchdogIntervalIsHalfOfWhatTheManagerAsksForThisProcess) {
  const std::string self = std::to_string(getpid());
  const struct {
    const char *Socket, *Usec;
    std::string Pid;
    int64_t Expected;
  } cases[] = {
      {"", "60000000", "", -1},    // no manager at all
      {"/run/notify", "", "", -1}, // a manager without a watchdog
      {"/run/notify", "60000000", "", 30000},
      {"/run/notify", "200000", self, 100},
      {"/run/notify", "60000000", "1", -1}, // meant for another process
      {"/run/notify", "ten", "", -1},
      {"/run/notify", "0", "", -1},
      {"/run/notify", "-5", "", -1},
      {"/run/notify", "1500", "", 1}, // never a zero interval
  };
  for (const auto &c : cases) {
    SetOrClear("NOTIFY_SOCKET", c.Socket);
    SetOrClear("WATCHDOG_USEC", c.Usec);
    SetOrClear("WATCHDOG_PID", c.Pid);
    EXPECT_EQ(ServiceWatchdogIntervalMs(), c.Expected) << c.Socket << " " << c.Usec << " " << c.Pid;
  }
  SetOrClear("WATCHDOG_USEC", "");
  SetOrClear("WATCHDOG_PID", "");
  SetOrClear("NOTIFY_SOCKET", "");
  EXPECT_FALSE(NotifyService("READY=1")) << "no manager listens";
}

} // namespace
