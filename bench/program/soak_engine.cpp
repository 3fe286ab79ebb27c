// The soak benchmark's engine: Stockfish behind a wrapper that fails on
// purpose. It counts the games (each starts with a bare "position startpos",
// the account playing White) in a state file that outlives the process, and
// at the 6th search of every CrashEvery-th game it exits, of every
// HangEvery-th game it falls silent and deaf until it is killed. Each game
// fails at most once, so the engine started in its place plays it on.
//
// Environment: OSTREL_SOAK_STATE (the state file), OSTREL_SOAK_CRASH and
// OSTREL_SOAK_HANG (the periods), OSTREL_SOAK_STOCKFISH (the engine).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FailingSearch = 6;

struct TState {
  int Game = 0;
  int Failed = 0; // the last game that failed
};

std::string StateFile() {
  const char *path = std::getenv("OSTREL_SOAK_STATE");
  return path ? path : "/tmp/ostrel_soak_state";
}

TState LoadState() {
  TState state;
  std::ifstream(StateFile()) >> state.Game >> state.Failed;
  return state;
}

void SaveState(const TState &state) {
  std::ofstream(StateFile()) << state.Game << " " << state.Failed << "\n";
}

int Period(const char *name) {
  const char *text = std::getenv(name);
  const int period = text ? std::atoi(text) : 0;
  return period > 0 ? period : 1 << 30;
}

bool WriteAll(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0)
      return false;
    done += size_t(wrote);
  }
  return true;
}

} // namespace

int main() {
  const char *engine = std::getenv("OSTREL_SOAK_STOCKFISH");
  const std::string program = engine ? engine : "/usr/games/stockfish";
  const int crashEvery = Period("OSTREL_SOAK_CRASH");
  const int hangEvery = Period("OSTREL_SOAK_HANG");
  int toEngine[2], fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0)
    return 1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(toEngine[0], 0);
    dup2(fromEngine[1], 1);
    close(toEngine[1]);
    close(fromEngine[0]);
    execl(program.c_str(), program.c_str(), nullptr);
    _exit(127);
  }
  close(toEngine[0]);
  close(fromEngine[1]);
  std::signal(SIGPIPE, SIG_IGN);

  TState state = LoadState();
  int searches = 0;
  std::string input;
  pollfd fds[2] = {{0, POLLIN, 0}, {fromEngine[0], POLLIN, 0}};
  char buffer[4096];
  for (;;) {
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t got = read(fromEngine[0], buffer, sizeof buffer);
      if (got <= 0 || !WriteAll(1, std::string(buffer, size_t(got))))
        break;
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP)))
      continue;
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0)
      break;
    input.append(buffer, size_t(got));
    for (size_t end; (end = input.find('\n')) != std::string::npos;) {
      const std::string line = input.substr(0, end);
      input.erase(0, end + 1);
      if (line == "position startpos") {
        ++state.Game;
        SaveState(state);
        searches = 0;
      }
      if (line.rfind("go ", 0) == 0 && ++searches >= FailingSearch && state.Failed != state.Game) {
        const bool crash = state.Game % crashEvery == 0;
        if (crash || state.Game % hangEvery == 0) {
          state.Failed = state.Game;
          SaveState(state);
          if (crash)
            _exit(3); // Stockfish sees its input end and goes too
          for (;;)
            pause();
        }
      }
      if (!WriteAll(toEngine[1], line + "\n"))
        return 0;
    }
  }
  close(toEngine[1]);
  waitpid(child, nullptr, 0);
  return 0;
}
