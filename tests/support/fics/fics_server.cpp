// The fake FICS server as a program of its own, for tests and benchmarks that
// start the real client: it logs a guest in and then, with --examine, answers
// "examine" with an examined game (1. e4 e5 2. Nf3 Nc6 3. Bb5 a6, one move
// per command, the last also as "a7a6" the way a move on the board is sent);
// with --busy, streams the two busy games 1 and 2 to a client that observes
// them. Prints "port <n>" once it listens and "got <command>" for every
// command it receives; on SIGTERM, SIGINT or after --limit seconds it prints
// "sent <game> <lines> observed <times>" for each busy game and exits.
//
//   ostrel_fics_server (--examine | --busy) [--handle NAME] [--interval MS]
//                      [--limit SECONDS]

#include "base/text.h"
#include "busy_games.h"
#include "demo/fakefics.h"
#include "demo/ficsscenes.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

volatile std::sig_atomic_t StopAsked = 0;

void AskStop(int) {
  StopAsked = 1;
}

int Usage(const char *program) {
  std::fprintf(stderr,
               "usage: %s (--examine | --busy) [--handle NAME] [--interval MS] "
               "[--limit SECONDS]\n",
               program);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  bool examine = false, busy = false;
  std::string handle = "GuestOstr";
  int64_t intervalMs = 50, limitMs = 600000;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--examine") {
      examine = true;
      continue;
    }
    if (key == "--busy") {
      busy = true;
      continue;
    }
    if (i + 1 >= argc)
      return Usage(argv[0]);
    const std::string value = argv[++i];
    const int64_t number = ToInt64(value, -1);
    if (key == "--handle" && !value.empty())
      handle = value;
    else if (key == "--interval" && number >= 1 && number <= 60000)
      intervalMs = number;
    else if (key == "--limit" && number >= 1 && number <= 86400)
      limitMs = number * 1000;
    else
      return Usage(argv[0]);
  }
  if (examine == busy)
    return Usage(argv[0]);

  std::signal(SIGTERM, AskStop);
  std::signal(SIGINT, AskStop);
  fakefics::TFakeFicsServer server;
  server.ScriptLogin(handle, "");
  std::unique_ptr<fakefics::TBusyGames> games;
  const std::vector<int> busyGames = {1, 2};
  if (busy) {
    games = std::make_unique<fakefics::TBusyGames>(server, busyGames, intervalMs);
  } else {
    std::vector<std::string> moves = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"};
    const auto boards = fakefics::OpeningBoards(1, fakefics::vwExaminer, handle, handle);
    fakefics::ScriptExamine(server, boards, moves);
    server.Reply("a7a6", boards.back().ToLine() + "\n\rfics% ");
  }
  std::printf("port %u\n", unsigned(server.Port()));
  std::fflush(stdout);

  const int64_t pollMs = 100;
  for (int64_t waited = 0; !StopAsked && waited < limitMs;) {
    if (const auto line = server.NextLine(pollMs)) {
      std::printf("got %s\n", line->Text.c_str());
      std::fflush(stdout);
    } else {
      waited += pollMs;
    }
  }
  for (const int gameNo : busy ? busyGames : std::vector<int>{})
    std::printf("sent %d %lld observed %d\n", gameNo, (long long)games->LinesSent(gameNo),
                games->ObserveRequests(gameNo));
  std::fflush(stdout);
  return 0;
}
