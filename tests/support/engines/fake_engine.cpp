// A tiny UCI engine for tests. The first argument picks its behaviour:
//   normal       answers uci, isready and go like a real engine
//   silent       reads its input but never answers anything
//   exit-on-uci  names itself on "uci", then exits
//   ignore-quit  like normal, but neither "quit" nor a closed input ends it
//   crlf         like normal, with every line ended by CR LF; "partial" writes
//                half an info line that "finish" completes
//   flood        on "go" writes info lines without pause until "quit"
//   crash        like normal, but dies by a signal in the middle of "go"
//   odd-options  announces options a settings dialog finds awkward (huge
//                spin ranges, a combo without choices, twins, "=" and "]" in
//                names); its button "Crash Now" makes it die by a signal
//   many-options announces 10,000 spin options
//   exit-at-go N like normal, but exits at its Nth "go" (N from the second
//                argument, 1 without it)
//   silent-at-go N like normal until its Nth "go", then silent and deaf to
//                "stop" and "quit" until it is killed
// Every mode except silent also answers "pid", "cwd", "fds" (its open
// descriptors) and "stderr" (a line on standard error).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::string Mode = "normal";
int GoLimit = 1;
int Gos = 0;

void Say(const std::string &line) {
  std::cout << line << (Mode == "crlf" ? "\r\n" : "\n") << std::flush;
}

std::string OpenDescriptors() {
  std::string list;
  DIR *dir = opendir("/proc/self/fd");
  if (!dir)
    return "?";
  while (dirent *entry = readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir))
      continue;
    list += std::string(" ") + entry->d_name;
  }
  closedir(dir);
  return list;
}

bool QuitWaiting() {
  pollfd input{0, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0)
    return false;
  std::string line;
  return !std::getline(std::cin, line) || line.rfind("quit", 0) == 0;
}

void Flood() {
  for (long n = 0;; ++n) {
    std::cout << "info depth " << n % 100 << " nodes " << n << " pv e2e4 e7e5 g1f3 b8c6\n";
    if (!std::cout)
      std::exit(0);
    if (n % 1000 == 999) {
      std::cout.flush();
      if (QuitWaiting())
        std::exit(0);
    }
  }
}

void Die() {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
}

void Go() {
  ++Gos;
  if (Mode == "exit-at-go" && Gos >= GoLimit)
    std::exit(4);
  if (Mode == "silent-at-go" && Gos >= GoLimit) {
    for (;;)
      pause();
  }
  Say("info depth 1 seldepth 1 score cp 12 nodes 20 nps 1000 time 1 pv e2e4");
  if (Mode == "crash")
    Die();
  if (Mode == "flood")
    Flood();
  Say("info depth 2 seldepth 3 score cp 15 nodes 60 nps 2000 time 2 pv e2e4 e7e5");
  Say("bestmove e2e4 ponder e7e5");
}

void OddOptions() {
  Say("id name Odd]Engine");
  Say("option name Threads type spin default 1 min 1 max 512");
  Say("option name Huge type spin default 0 min -2147483648 max 2147483647");
  Say("option name Huger type spin default 5 min -99999999999 max 99999999999");
  Say("option name Empty Combo type combo default x");
  Say("option name Twin type check default false");
  Say("option name Twin type check default true");
  Say("option name a=b type string default <empty>");
  Say("option name Weird]Name type string default v");
  Say("option name Crash Now type button");
  Say("uciok");
}

void ManyOptions() {
  Say("id name Many");
  for (int i = 0; i < 10000; ++i)
    std::cout << "option name Opt" << i << " type spin default 0 min 0 max 100\n";
  Say("uciok");
}

void Uci() {
  if (Mode == "exit-on-uci") {
    Say("id name Quitter");
    std::exit(3);
  }
  if (Mode == "odd-options")
    return OddOptions();
  if (Mode == "many-options")
    return ManyOptions();
  Say("id name Fake Engine 1.0");
  Say("id author Nobody");
  Say("option name Hash type spin default 16 min 1 max 1024");
  Say("option name Clear Hash type button");
  Say("option name Ponder type check default false");
  Say("option name Style type combo default Normal var Solid var Normal var Risky");
  Say("option name Book File type string default <empty>");
  Say("option name broken line");
  Say("uciok");
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1)
    Mode = argv[1];
  if (argc > 2)
    GoLimit = std::atoi(argv[2]);
  std::signal(SIGPIPE, SIG_DFL);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (Mode == "silent") {
      if (line == "quit")
        return 0;
      continue;
    }
    if (line == "uci")
      Uci();
    else if (line == "isready")
      Say("readyok");
    else if (line.rfind("go", 0) == 0)
      Go();
    else if (line == "pid")
      Say("pid " + std::to_string(getpid()));
    else if (line == "cwd") {
      char *folder = getcwd(nullptr, 0);
      Say("cwd " + std::string(folder ? folder : "?"));
      std::free(folder);
    } else if (line == "fds")
      Say("fds" + OpenDescriptors());
    else if (line == "stderr")
      std::cerr << "to stderr" << std::endl;
    else if (line == "partial")
      std::cout << "info depth 7" << std::flush;
    else if (line == "finish")
      Say(" nodes 5");
    else if (line == "setoption name Crash Now")
      Die();
    else if (line == "quit" && Mode != "ignore-quit")
      return 0;
  }
  if (Mode == "ignore-quit") {
    for (;;)
      pause();
  }
  return 0;
}
