#include "app/stopsignal.h"

#include <csignal>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Requests = 0;

void OnStopSignal(int) {
  if (Requests > 0)
    _exit(1);
  Requests = Requests + 1;
}

} // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A closed pipe on the standard output must not kill the engine account.
  signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
  return Requests > 0;
}
