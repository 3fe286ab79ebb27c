#include "program/stopsignal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t Requests = 0;
volatile std::sig_atomic_t Handled = 1; // signals the main loop acts on
int StopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  if (Requests >= Handled)
    _exit(1);
  Requests = Requests + 1;
  if (StopPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t wrote = write(StopPipe[1], &byte, 1);
  }
}

} // namespace

void InstallStopSignals() {
  if (StopPipe[0] < 0 && pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    StopPipe[0] = StopPipe[1] = -1;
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

int StopRequests() {
  return Requests;
}

void AllowSecondStop() {
  Handled = 2;
}

int StopSignalDescriptor() {
  return StopPipe[0];
}
