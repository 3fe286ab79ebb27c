// How fast the built program answers a move, as a server sees it, and what it
// costs while idle. A fake server on loopback logs the program in as a
// computer account whose engine answers at once, then plays games of one
// move each: it announces the game, sends a board line asking the account
// to move and times the move line that comes back. Every other game is
// crazyhouse, whose board line comes with the pieces-in-hand line, so that
// both kinds are timed side by side in the same process. Between games it
// waits a random gap. Then the program sits logged in and idle while its
// processor time is read.
// The floor beside it: the same board line through a loopback socket to a
// thread that answers at once.
//
//   reaction_bench [--full] [--program PATH]... [--engine PATH]
//
// Short run by default (also for --benchmark_min_time=..., as the test
// script passes it); --full plays 300 games of each kind and idles 30 s. Several
// --program arguments are measured one after the other in the same run.

#include "demo/fakefics.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string Handle = "BenchBot";

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct TFigures {
  std::vector<double> Ms;
  std::vector<double> CrazyhouseMs;
  double IdleCpuS = -1;  // per 30 s
  double GameCpuMs = -1; // the program's processor time per game
  std::string Lag;       // the lag the program last showed
  std::string Problem;
};

double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  size_t index = size_t(share * double(values.size()));
  if (index >= values.size())
    index = values.size() - 1;
  return values[index];
}

int Listen(uint16_t &port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

void NoDelay(int fd) {
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

bool WriteAll(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    done += size_t(wrote);
  }
  return true;
}

// Lines from one socket, cut at the line feed, with a time limit per line.
class TLineReader {
public:
  explicit TLineReader(int fd) : Fd(fd) {}
  std::optional<std::string> Next(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const size_t end = Buffer.find('\n');
      if (end != std::string::npos) {
        std::string line = Buffer.substr(0, end);
        Buffer.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        return line;
      }
      const int left = int(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left < 0)
        return std::nullopt;
      pollfd entry{Fd, POLLIN, 0};
      if (::poll(&entry, 1, left) <= 0)
        continue;
      char chunk[4096];
      const ssize_t got = ::recv(Fd, chunk, sizeof chunk, 0);
      if (got <= 0)
        return std::nullopt;
      Buffer.append(chunk, size_t(got));
    }
  }

private:
  int Fd;
  std::string Buffer;
};

fakefics::TBoardLine FirstBoard(int gameNo) {
  fakefics::TBoardLine board;
  board.GameNo = gameNo;
  board.White = Handle;
  board.Black = "Sparring";
  board.Relation = 1;
  board.InitialMinutes = 1;
  board.WhiteMs = board.BlackMs = 60000;
  board.ClockTicking = true;
  return board;
}

// The board after the account's move, with the time the server measured.
fakefics::TBoardLine AnsweredBoard(int gameNo, double takenMs) {
  fakefics::TBoardLine board = FirstBoard(gameNo);
  board.Ranks[4] = "----P---";
  board.Ranks[6] = "PPPP-PPP";
  board.ToMove = 'B';
  board.DoublePawn = 4;
  board.Relation = -1;
  const long taken = long(takenMs + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "(0:00.%03ld)", std::min(taken, 999L));
  board.TimeTaken = text;
  board.VerboseMove = "P/e2-e4";
  board.PrettyMove = "e4";
  return board;
}

// Processor time of every thread of the process, in seconds.
double CpuSeconds(int pid) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto &task : fs::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    long long ns = 0;
    if (stat >> ns)
      total += double(ns) / 1e9;
  }
  return total;
}

int Spawn(const std::string &program, const std::string &ini, const std::string &dir) {
  const pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  const int null = ::open("/dev/null", O_RDWR);
  const int out = ::open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  ::execl(program.c_str(), program.c_str(), "--headless", "--ini", ini.c_str(), nullptr);
  ::_exit(127);
}

std::string LastLag(const std::string &outFile) {
  std::ifstream file(outFile);
  std::string line;
  std::string lag = "-";
  while (std::getline(file, line)) {
    const size_t at = line.rfind("lag ");
    if (at != std::string::npos && line.compare(0, 8, "[status]") == 0)
      lag = line.substr(at + 4, line.find(" ms", at) - at - 1);
  }
  return lag;
}

TFigures MeasureProgram(const std::string &program, const std::string &engine, int games,
                        int idleMs, std::mt19937 &random) {
  TFigures figures;
  char pattern[] = "/tmp/ostrel_reaction_XXXXXX";
  if (!::mkdtemp(pattern)) {
    figures.Problem = "no temporary folder";
    return figures;
  }
  const std::string dir = pattern;
  uint16_t port = 0;
  const int listener = Listen(port);
  const std::string ini = dir + "/bench.ini";
  std::ofstream(ini) << "[Server]\nName=Bench\nHost=127.0.0.1\nPort=" << port
                     << "\nTimeseal=0\nLogin=" << Handle
                     << "\nPassword=secret\nEngineAccount=1\n[Engine]\nPath=" << engine
                     << "\nHash=16\nThreads=1\nKibitz=0\nPonder=0\nPGN=bench.pgn\n";
  const int pid = Spawn(program, ini, dir);

  pollfd waiting{listener, POLLIN, 0};
  const int client =
      ::poll(&waiting, 1, 10000) > 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (client < 0) {
    figures.Problem = "the program did not connect";
  } else {
    NoDelay(client);
    TLineReader reader(client);
    WriteAll(client, "login: ");
    reader.Next(5000);
    WriteAll(client, "password: ");
    reader.Next(5000);
    WriteAll(client, "**** Starting FICS session as " + Handle + " ****\n\rfics% ");
    // The set-up commands end with "resume"; each gets its prompt.
    bool ready = false;
    while (auto line = reader.Next(10000)) {
      WriteAll(client, "fics% ");
      if (*line == "resume") {
        ready = true;
        break;
      }
    }
    std::uniform_int_distribution<int> gapMs(2, 25);
    const double cpuBefore = CpuSeconds(pid);
    for (int game = 1; ready && game <= 2 * games; ++game) {
      const bool crazyhouse = game % 2 == 0;
      const int gameNo = 100 + game;
      const std::string number = std::to_string(gameNo);
      WriteAll(client, "{Game " + number + " (" + Handle + " vs. Sparring) Creating unrated " +
                           (crazyhouse ? "crazyhouse" : "lightning") + " match.}\n\rfics% ");
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
      const auto start = Clock::now();
      WriteAll(client, FirstBoard(gameNo).ToLine() + "\n\r" +
                           (crazyhouse ? "<b1> game " + number + " white [] black []\n\r" : ""));
      std::optional<std::string> move = reader.Next(10000);
      const double ms = MsSince(start);
      if (!move || move->find("e2e4") == std::string::npos) {
        figures.Problem =
            "game " + std::to_string(game) + ": no move but " + move.value_or("nothing");
        break;
      }
      (crazyhouse ? figures.CrazyhouseMs : figures.Ms).push_back(ms);
      WriteAll(client, AnsweredBoard(gameNo, ms).ToLine() + "\n\rfics% ");
      WriteAll(client, "{Game " + std::to_string(gameNo) + " (" + Handle +
                           " vs. Sparring) Sparring resigns} 1-0\n\rfics% ");
    }
    const size_t played = figures.Ms.size() + figures.CrazyhouseMs.size();
    if (played > 0)
      figures.GameCpuMs = (CpuSeconds(pid) - cpuBefore) * 1000.0 / double(played);
    // Settle, then measure the idle cost while logged in.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    figures.Lag = LastLag(dir + "/out.txt");
    if (figures.Problem.empty() && idleMs > 0) {
      const double before = CpuSeconds(pid);
      const auto start = Clock::now();
      // Answer whatever comes (a keep-alive would), but send nothing.
      while (MsSince(start) < idleMs)
        if (reader.Next(idleMs - int(MsSince(start))))
          WriteAll(client, "fics% ");
      figures.IdleCpuS = (CpuSeconds(pid) - before) * 30000.0 / idleMs;
    }
    ::close(client);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(listener);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return figures;
}

// The same board line and answer through loopback sockets, no program logic.
TFigures MeasureFloor(int games, std::mt19937 &random) {
  TFigures figures;
  uint16_t port = 0;
  const int listener = Listen(port);
  std::thread echo([port] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
      return;
    NoDelay(fd);
    TLineReader reader(fd);
    while (auto line = reader.Next(10000))
      if (!WriteAll(fd, "e2e4\n"))
        break;
    ::close(fd);
  });
  const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  NoDelay(server);
  TLineReader reader(server);
  std::uniform_int_distribution<int> gapMs(2, 25);
  for (int game = 1; game <= games; ++game) {
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
    const auto start = Clock::now();
    WriteAll(server, FirstBoard(100 + game).ToLine() + "\n");
    if (!reader.Next(10000))
      break;
    figures.Ms.push_back(MsSince(start));
  }
  ::shutdown(server, SHUT_RDWR);
  ::close(server);
  echo.join();
  ::close(listener);
  return figures;
}

void PrintRow(const std::string &name, const TFigures &figures) {
  if (!figures.Problem.empty()) {
    std::printf("%-44s  failed: %s\n", name.c_str(), figures.Problem.c_str());
    return;
  }
  char idle[32] = "-";
  if (figures.IdleCpuS >= 0)
    std::snprintf(idle, sizeof idle, "%.4f", figures.IdleCpuS);
  char perGame[32] = "-";
  if (figures.GameCpuMs >= 0)
    std::snprintf(perGame, sizeof perGame, "%.3f", figures.GameCpuMs);
  std::printf("%-44s %6zu %9.3f %9.3f %9.3f %12s %9s  %s\n", name.c_str(), figures.Ms.size(),
              Percentile(figures.Ms, 0.5), Percentile(figures.Ms, 0.9),
              Percentile(figures.Ms, 0.99), idle, perGame,
              figures.Lag.empty() ? "-" : figures.Lag.c_str());
  if (figures.CrazyhouseMs.empty())
    return;
  const double standard = Percentile(figures.Ms, 0.5);
  const double crazyhouse = Percentile(figures.CrazyhouseMs, 0.5);
  std::printf("%-44s %6zu %9.3f %9.3f %9.3f  median %.2fx the standard games'\n",
              "  its crazyhouse games", figures.CrazyhouseMs.size(), crazyhouse,
              Percentile(figures.CrazyhouseMs, 0.9), Percentile(figures.CrazyhouseMs, 0.99),
              standard > 0 ? crazyhouse / standard : 0.0);
}

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> programs;
  std::string engine = OSTREL_FAKE_ENGINE;
  bool full = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--full")
      full = true;
    else if (argument == "--program" && i + 1 < argc)
      programs.push_back(argv[++i]);
    else if (argument == "--engine" && i + 1 < argc)
      engine = argv[++i];
    else if (argument.rfind("--benchmark_", 0) != 0) {
      std::fprintf(stderr, "usage: %s [--full] [--program PATH]... [--engine PATH]\n", argv[0]);
      return 2;
    }
  }
  if (programs.empty())
    programs.push_back(OSTREL_ICS_PROGRAM);
  const int games = full ? 300 : 40;
  const int idleMs = full ? 30000 : 2000;
  std::signal(SIGPIPE, SIG_IGN);
  std::mt19937 random(20261216);

  std::printf("board line -> move line on loopback, ms, standard games and below them "
              "crazyhouse games played in turn with them; idle: processor seconds per 30 s "
              "logged in (%d s measured); CPU/game: the program's processor ms per game\n",
              idleMs / 1000);
  std::printf("%-44s %6s %9s %9s %9s %12s %9s  %s\n", "", "games", "median", "p90", "p99",
              "idle CPU", "CPU/game", "lag shown");
  PrintRow("floor: loopback round trip, no program", MeasureFloor(games, random));
  int failures = 0;
  for (const std::string &program : programs) {
    const TFigures figures = MeasureProgram(program, engine, games, idleMs, random);
    failures += figures.Problem.empty() ? 0 : 1;
    PrintRow(program, figures);
  }
  return failures == 0 ? 0 : 1;
}
