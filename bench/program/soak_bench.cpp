// The computer account left alone with an engine that fails: the built
// program plays a series of games against the sparring partner on the fake
// server, with Stockfish behind a wrapper (soak_engine) that crashes in every
// CrashEvery-th game and hangs in every HangEvery-th. Reported: the games
// completed, those lost on time, resigned, aborted or left unfinished, the
// engine restarts, and the program's resident memory and open descriptors
// after the first, the middle and the last game.
//
//   soak_bench [--full] [--games N] [--clock-ms MS] [--keep]
//
// Short run by default (also for --benchmark_min_time=..., as the test script
// passes it): 4 games on 8-second clocks, a crash in the 2nd game and a hang
// in the 3rd. --full: 40 one-minute games, a crash in every 5th and a hang in
// every 7th. --games N changes the number of games, --clock-ms the time on
// each clock at the start (games of 8-second clocks are over 30 plies, longer
// ones over 80); --keep leaves the
// program's output, its PGN file and its settings in the folder it names.

#include "demo/sparring.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string Stockfish = "/usr/games/stockfish";

struct TRun {
  int Games = 4;
  int64_t StartMs = 8000;
  int MaxPlies = 30;
  int CrashEvery = 2;
  int HangEvery = 3;
};

struct TSample {
  long RssKb = -1;
  int Descriptors = -1;
};

TSample Sample(int pid) {
  TSample sample;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0)
      sample.RssKb = std::atol(line.c_str() + 6);
  std::error_code error;
  int count = 0;
  for (auto entry = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && entry != fs::directory_iterator(); entry.increment(error))
    ++count;
  sample.Descriptors = error ? -1 : count;
  return sample;
}

int Spawn(const std::string &program, const std::string &ini, const std::string &dir,
          const TRun &run) {
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  setenv("OSTREL_SOAK_STATE", (dir + "/engine_state").c_str(), 1);
  setenv("OSTREL_SOAK_CRASH", std::to_string(run.CrashEvery).c_str(), 1);
  setenv("OSTREL_SOAK_HANG", std::to_string(run.HangEvery).c_str(), 1);
  setenv("OSTREL_SOAK_STOCKFISH", Stockfish.c_str(), 1);
  const int null = open("/dev/null", O_RDWR);
  const int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(null, 0);
  dup2(out, 1);
  dup2(out, 2);
  execl(program.c_str(), program.c_str(), "--headless", "--ini", ini.c_str(), nullptr);
  _exit(127);
}

int CountOf(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::string ReadText(const std::string &path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

} // namespace

int main(int argc, char **argv) {
  TRun run;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      run = TRun{40, 60000, 80, 5, 7};
    } else if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
      run.Games = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--clock-ms") == 0 && i + 1 < argc) {
      run.StartMs = std::max(1000, std::atoi(argv[++i]));
      run.MaxPlies = run.StartMs < 30000 ? 30 : 80;
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    }
  }
  if (access(Stockfish.c_str(), X_OK) != 0) {
    std::printf("soak: %s is missing; nothing measured\n", Stockfish.c_str());
    return 0;
  }
  char pattern[] = "/tmp/ostrel_soak_XXXXXX";
  if (!mkdtemp(pattern))
    return 1;
  const std::string dir = pattern;
  const std::string ini = dir + "/soak.ini";

  fakefics::TFakeFicsServer server;
  sparring::TSparringOptions options;
  options.Games = run.Games;
  options.StartMs = run.StartMs;
  options.MaxPlies = run.MaxPlies;
  sparring::TSparringPartner partner(server, options);
  std::ofstream(ini) << "[Server]\nName=Soak\nHost=127.0.0.1\nPort=" << server.Port()
                     << "\nTimeseal=0\nLogin=OstrelBot\nPassword=secret\nEngineAccount=1\n"
                     << "[Engine]\nPath=" << OSTREL_SOAK_ENGINE
                     << "\nHash=16\nThreads=1\nKibitz=0\nPGN=games.pgn\n";

  const auto start = Clock::now();
  const int pid = Spawn(OSTREL_ICS_PROGRAM, ini, dir, run);
  const int middle = std::max(1, run.Games / 2);
  std::map<int, TSample> samples; // after game n
  // Far more than a game takes, even when its engine fails.
  const auto limit = start + std::chrono::seconds(30 + run.Games * (run.StartMs / 1000 * 2 + 20));
  while (Clock::now() < limit) {
    const int done = int(partner.EndTexts().size());
    for (const int game : {1, middle, run.Games})
      if (done >= game && !samples.count(game))
        samples[game] = Sample(pid);
    if (partner.GameOver() || waitpid(pid, nullptr, WNOHANG) == pid)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);

  const std::vector<std::string> endings = partner.EndTexts();
  int onTime = 0, resigned = 0, aborted = 0;
  for (const std::string &line : endings) {
    onTime += line.find("OstrelBot forfeits on time") != std::string::npos;
    resigned += line.find("OstrelBot resigns") != std::string::npos;
    aborted += line.find("Game aborted") != std::string::npos;
  }
  const std::string out = ReadText(dir + "/out.txt");
  std::printf("soak: %d games (a crash in every %d%s, a hang in every %d%s), %.0f s\n", run.Games,
              run.CrashEvery, run.CrashEvery == 2 ? "nd" : "th", run.HangEvery,
              run.HangEvery == 3 ? "rd" : "th", seconds);
  std::printf("  completed %zu, unfinished %zu, lost on time %d, resigned %d, aborted %d\n",
              endings.size(), size_t(run.Games) - endings.size(), onTime, resigned, aborted);
  std::printf("  engine restarts %d, searches cut short %d, watchdog %d\n",
              CountOf(out, "! The engine stopped: started again (") +
                  CountOf(out, "! The engine did not answer: started again ("),
              CountOf(out, "the search is stopped"), CountOf(out, "nothing answered game"));
  for (const auto &[game, sample] : samples)
    std::printf("  after game %2d: resident %6ld kB, open descriptors %d\n", game, sample.RssKb,
                sample.Descriptors);
  std::error_code ignored;
  if (keep)
    std::printf("  kept in %s\n", dir.c_str());
  else
    fs::remove_all(dir, ignored);
  return endings.size() == size_t(run.Games) ? 0 : 1;
}
