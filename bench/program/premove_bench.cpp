// How fast a premove goes out once the opponent's move arrives, beside the
// computer account's answer to a board line, both through the program core
// and the loop the headless runner sleeps in, on loopback in one process:
// the bench's thread plays the server (the tests' fake server) and times
// board line → move line, the core runs on a thread of its own. The account's
// engine answers at once. Each game waits a random gap first, so that the
// core sleeps when the line comes.
//
//   premove_bench [--full] [--engine PATH]
//
// Short run by default (also for --benchmark_min_time=..., as the test
// script passes it); --full plays 300 games of each.

#include "chess/fen.h"
#include "chess/notation.h"
#include "demo/boardline.h"
#include "demo/fakefics.h"
#include "program/appcore.h"
#include "program/wakeup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum TMode { mdPremove, mdAccount };

struct TFigures {
  std::vector<double> Ms;
  std::string Problem;
};

double Percentile(std::vector<double> values, double share) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(size_t(share * double(values.size())), values.size() - 1)];
}

// The program core on its own thread, logged in as Bob: with the engine
// playing the account, or with a premove of d2d4 set whenever Bob's
// opponent is to move.
class TCoreThread : private TCoreListener {
public:
  TCoreThread(const std::string &ini, TMode mode) : Mode(mode), Core(ini, ini, this) {
    if (!Core.LoadSettings())
      return;
    Loop = std::thread([this] {
      Core.DoConnect();
      while (!Stopping) {
        Core.Tick();
        WaitForWake(Core.WakeSet());
      }
      Core.Bot().Deactivate();
    });
  }
  // The loop ends at its next wake.
  void Stop() { Stopping = true; }
  ~TCoreThread() {
    Stop();
    if (Loop.joinable())
      Loop.join();
  }

  std::atomic<int> PremovesSet{0};

private:
  void OnGameUpdate(TIcsGame &game) override {
    if (Mode == mdPremove && game.CanPremove() && !game.Premove) {
      game.Premove = TMove{uint8_t(ParseSquare("d2")), uint8_t(ParseSquare("d4")), 0, 0};
      ++PremovesSet;
    }
  }

  const TMode Mode;
  std::atomic<bool> Stopping{false};
  TAppCore Core;
  std::thread Loop;
};

sparring::TBoardPlayers Players(int gameNo) {
  sparring::TBoardPlayers players;
  players.GameNo = gameNo;
  players.White = "Bob";
  players.Black = "Anna";
  return players;
}

std::string BoardAfter(const std::vector<std::string> &moves, int gameNo) {
  TGame game;
  NewGame(game, StandardFen);
  TMove last;
  for (const std::string &text : moves)
    if (ParseMove(game.Pos, text, last))
      PlayMove(game, last);
  return sparring::BoardLineOf(game, moves.empty() ? nullptr : &last, Players(gameNo), 60000, 60000,
                               800)
      .ToLine();
}

// Lines until one holds the text; false after the time-out.
bool AwaitMove(fakefics::TFakeFicsServer &server, const std::string &text) {
  while (auto line = server.NextLine(5000))
    if (line->Text.find(text) != std::string::npos)
      return true;
  return false;
}

TFigures Measure(TMode mode, const std::string &engine, int games, std::mt19937 &random) {
  TFigures figures;
  char pattern[] = "/tmp/ostrel_premove_XXXXXX";
  if (!::mkdtemp(pattern)) {
    figures.Problem = "no temporary folder";
    return figures;
  }
  const std::string dir = pattern;
  ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  fakefics::TFakeFicsServer server;
  server.ScriptLogin("Bob", "secret");
  const std::string ini = dir + "/bench.ini";
  std::ofstream(ini) << "[Server]\nName=Bench\nHost=127.0.0.1\nPort=" << server.Port()
                     << "\nTimeseal=0\nLogin=Bob\nPassword=secret\nEngineAccount="
                     << (mode == mdAccount ? 1 : 0) << "\n[Engine]\nPath=" << engine
                     << "\nHash=16\nThreads=1\nKibitz=0\nPonder=0\n";
  {
    TCoreThread core(ini, mode);
    if (!server.WaitForClient() || !AwaitMove(server, "resume"))
      figures.Problem = "the core did not log in";
    std::uniform_int_distribution<int> gapMs(2, 25);
    for (int game = 1; figures.Problem.empty() && game <= games; ++game) {
      const int gameNo = 100 + game;
      std::string board = BoardAfter({}, gameNo);
      std::string move = "e2e4";
      if (mode == mdPremove) {
        server.SendRaw(BoardAfter({"e2e4"}, gameNo) + "\n\rfics% ");
        const auto asked = Clock::now();
        while (core.PremovesSet < game && Clock::now() - asked < std::chrono::seconds(5))
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        board = BoardAfter({"e2e4", "e7e5"}, gameNo);
        move = "d2d4";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
      const auto start = Clock::now();
      server.SendRaw(board + "\n\r");
      if (!AwaitMove(server, move)) {
        figures.Problem = "game " + std::to_string(game) + ": no " + move;
        break;
      }
      figures.Ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      server.SendRaw("fics% {Game " + std::to_string(gameNo) +
                     " (Bob vs. Anna) Anna resigns} 1-0\n\rfics% ");
    }
    // The dropped connection wakes the core's loop, which then ends.
    core.Stop();
    server.Drop();
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return figures;
}

void PrintRow(const char *name, const TFigures &figures) {
  if (!figures.Problem.empty()) {
    std::printf("%-36s  failed: %s\n", name, figures.Problem.c_str());
    return;
  }
  std::printf("%-36s %6zu %9.3f %9.3f %9.3f\n", name, figures.Ms.size(),
              Percentile(figures.Ms, 0.5), Percentile(figures.Ms, 0.9),
              Percentile(figures.Ms, 0.99));
}

} // namespace

int main(int argc, char **argv) {
  std::string engine = OSTREL_FAKE_ENGINE;
  bool full = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--full")
      full = true;
    else if (argument == "--engine" && i + 1 < argc)
      engine = argv[++i];
    else if (argument.rfind("--benchmark_", 0) != 0) {
      std::fprintf(stderr, "usage: %s [--full] [--engine PATH]\n", argv[0]);
      return 2;
    }
  }
  const int games = full ? 300 : 40;
  std::mt19937 random(20261217);
  std::printf("board line -> move line on loopback through the program core, ms\n");
  std::printf("%-36s %6s %9s %9s %9s\n", "", "games", "median", "p90", "p99");
  const TFigures account = Measure(mdAccount, engine, games, random);
  PrintRow("computer account: engine answers", account);
  const TFigures premove = Measure(mdPremove, engine, games, random);
  PrintRow("premove", premove);
  return account.Problem.empty() && premove.Problem.empty() ? 0 : 1;
}
