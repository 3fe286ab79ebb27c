// The whole program connected to the fake server and observing two busy
// games (a board line every 50 ms in each), beside Debian's xboard in ICS
// mode observing the same two games from the same server, each started the
// same way on the same virtual X display in one run: the CPU time each uses
// per minute of such watching, its resident memory at the end and how much
// that grew while watching.
//
//   busy_bench [--full] [--lobby] [--program PATH]
//
// --lobby measures a busy lobby instead: after "games" (300 rows) the server
// sends 500 seeks, then a seek line every 50 ms; our window shows its lobby
// (Ctrl+L) and types "games", xboard has its seek graph on and sends "games"
// from its logon script.
//
// Both log in as guests and send "observe 1" and "observe 2": xboard from its
// logon script, our window typed into its command line as a user would (with
// xdotool). Both are silent: xboard's sound for each move is switched off as
// ours is by default. xboard follows one game on its one board, so it asks
// the server for the moves each time a line of the other game arrives; the
// server answers as the real ones do. The server streams a game only to a client that asked for it
// and counts what it sends; a program whose requests do not arrive is reported, not measured. The
// short form (the default, and what the benchmark stage runs) watches 5 s after 2 s to settle;
// --full watches 60 s after 5 s. Starts Xvfb when DISPLAY is unset.

#include "busy_games.h"
#include "busy_lobby.h"
#include "demo/fakefics.h"
#include "xprocess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace xbench;

namespace {

const char Guest[] = "GuestOstr";
const std::vector<int> GameNos = {1, 2};
constexpr int64_t IntervalMs = 50;

struct TCandidate {
  std::string Name;
  std::vector<std::string> Command; // {WORK} and {PORT} are filled in
  bool TypesCommands = false;       // observes through typed commands
};

// What the server streams: two busy games, or a busy lobby.
struct TStream {
  std::optional<fakefics::TBusyGames> Games;
  std::optional<fakefics::TBusyLobby> Lobby;
};

struct TResult {
  double CpuPerMinute = 0; // seconds
  double RssMb = 0;
  double RssGrowthMb = 0;    // over the watching
  double LinesPerSecond = 0; // board lines sent to it, both games together
};

std::string Fill(std::string word, const std::string &key, const std::string &value) {
  for (size_t at = word.find(key); at != std::string::npos; at = word.find(key, at + value.size()))
    word.replace(at, key.size(), value);
  return word;
}

// Our window: waits for it to be online, then types the commands into its
// command line (just over the status line), after the keys (if any).
bool TypeCommands(pid_t pid, const fs::path &work, const std::string &keys,
                  const std::vector<std::string> &commands) {
  std::string typing = keys.empty() ? "true" : "xdotool key " + keys;
  for (const std::string &command : commands)
    typing += " && xdotool type --delay 10 '" + command + "' && xdotool key Return";
  const std::string script =
      "w=$(timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
      " --name '^Ostrel ICS 2' 2>/dev/null | head -n 1); [ -n \"$w\" ] || exit 1; "
      "for i in $(seq 200); do case $(xdotool getwindowname $w) in *' @ '*) break;; esac; "
      "sleep 0.1; done; "
      "xdotool windowfocus --sync $w 2>/dev/null || xdotool windowfocus $w; "
      "eval $(xdotool getwindowgeometry --shell $w); "
      "xdotool mousemove $((X + 120)) $((Y + HEIGHT - 50)) click 1 && " +
      typing;
  const fs::path file = work / "observe.sh";
  std::ofstream(file) << script << "\n";
  const std::string command = "bash '" + file.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

bool AllAsked(const TStream &stream) {
  if (stream.Lobby)
    return stream.Lobby->GamesRequests() >= 1;
  for (const int gameNo : GameNos)
    if (stream.Games->ObserveRequests(gameNo) < 1)
      return false;
  return true;
}

int64_t LinesSent(const TStream &stream) {
  if (stream.Lobby)
    return stream.Lobby->LinesSent();
  int64_t lines = 0;
  for (const int gameNo : GameNos)
    lines += stream.Games->LinesSent(gameNo);
  return lines;
}

std::optional<TResult> Measure(Display *display, const TCandidate &candidate, bool full,
                               bool lobby, std::string &problem) {
  fakefics::TFakeFicsServer server;
  server.ScriptLogin(Guest, "");
  TStream games;
  if (lobby)
    games.Lobby.emplace(server, 500, 300, IntervalMs);
  else
    games.Games.emplace(server, GameNos, IntervalMs);

  const fs::path work = fs::temp_directory_path() / ("busy_bench_" + candidate.Name);
  fs::remove_all(work);
  fs::create_directories(work);
  const std::string port = std::to_string(server.Port());
  std::ofstream(work / "ostrel_ics.ini")
      << "[Server]\nName=Fake\nHost=127.0.0.1\nPort=" << port << "\nTimeseal=0\nLogin=\n";
  std::ofstream(work / "icslogon") << (lobby ? "guest\n\ngames\n" : "guest\n\nobserve 1\nobserve 2\n");
  std::vector<std::string> command;
  for (const std::string &word : candidate.Command)
    command.push_back(Fill(Fill(word, "{WORK}", work.string()), "{PORT}", port));

  XSync(display, True);
  const auto start = Clock::now();
  const pid_t pid = Spawn(command, work.string());
  if (!WaitForMap(display, start, pid)) {
    Stop(pid);
    problem = "no window within 20 s";
    return std::nullopt;
  }
  const auto typeCommands = [&] {
    return lobby ? TypeCommands(pid, work, "ctrl+l", {"games"})
                 : TypeCommands(pid, work, "", {"observe 1", "observe 2"});
  };
  if (candidate.TypesCommands && !typeCommands()) {
    Stop(pid);
    problem = "could not type into its window (xdotool)";
    return std::nullopt;
  }
  const auto asked = Clock::now() + std::chrono::seconds(20);
  while (!AllAsked(games) && Clock::now() < asked)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!AllAsked(games)) {
    Stop(pid);
    problem = lobby ? "did not ask for the games within 20 s"
                    : "did not observe both games within 20 s";
    return std::nullopt;
  }
  std::this_thread::sleep_for(std::chrono::seconds(full ? 5 : 2));
  const double period = full ? 60 : 5;
  const int64_t linesBefore = LinesSent(games);
  const double cpuBefore = CpuSeconds(pid);
  const double rssBefore = RssMb(pid);
  const auto measured = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(period));
  TResult result;
  const double seconds = std::chrono::duration<double>(Clock::now() - measured).count();
  result.CpuPerMinute = (CpuSeconds(pid) - cpuBefore) * 60 / seconds;
  result.RssMb = RssMb(pid);
  result.RssGrowthMb = result.RssMb - rssBefore;
  result.LinesPerSecond = double(LinesSent(games) - linesBefore) / seconds;
  Stop(pid);
  fs::remove_all(work);
  return result;
}

} // namespace

int main(int argc, char **argv) {
  bool full = false;
  bool lobby = false;
  std::string ours = fs::path(argv[0]).parent_path().parent_path() / "src/program/ostrel_ics";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--full")
      full = true;
    else if (word == "--lobby")
      lobby = true;
    else if (word == "--program" && i + 1 < argc)
      ours = argv[++i];
  }
  pid_t xvfb = -1;
  Display *display = OpenDisplay(xvfb);
  if (!display) {
    std::printf("busy_bench: cannot open the display %s; skipped\n", XDisplayName(nullptr));
    return 0;
  }
  const std::vector<TCandidate> candidates = {
      {"ostrel_ics", {ours, "--ini", "{WORK}/ostrel_ics.ini", "--connect"}, true},
      {"xboard",
       {"xboard", "-ics", "-icshost", "127.0.0.1", "-icsport", "{PORT}", "-icslogon",
        "{WORK}/icslogon", "-ncp", "-soundMove", "", "-seekGraph", "true"},
       false},
  };
  std::printf("%s run on %s: %s, %d %s lines a second; CPU per minute of watching over %d s, "
              "resident memory at the end\n",
              full ? "Full" : "Short", std::getenv("DISPLAY"),
              lobby ? "a lobby of 500 seeks and 300 games" : "two observed games",
              int(1000 / IntervalMs), lobby ? "seek" : "board", full ? 60 : 5);
  std::printf("%-12s %14s %10s %12s %14s\n", "program", "CPU s/minute", "RSS MB", "RSS growth",
              "lines/s sent");
  std::vector<std::pair<std::string, TResult>> results;
  for (TCandidate candidate : candidates) {
    candidate.Command[0] = Locate(candidate.Command[0]);
    if (candidate.Command[0].empty()) {
      std::printf("%-12s not installed\n", candidate.Name.c_str());
      continue;
    }
    if (candidate.TypesCommands && Locate("xdotool").empty()) {
      std::printf("%-12s needs xdotool to type its commands; skipped\n", candidate.Name.c_str());
      continue;
    }
    std::string problem;
    const auto result = Measure(display, candidate, full, lobby, problem);
    if (!result) {
      std::printf("%-12s %s\n", candidate.Name.c_str(), problem.c_str());
      continue;
    }
    std::printf("%-12s %14.2f %10.1f %+12.1f %14.1f\n", candidate.Name.c_str(),
                result->CpuPerMinute, result->RssMb, result->RssGrowthMb, result->LinesPerSecond);
    std::fflush(stdout);
    results.emplace_back(candidate.Name, *result);
  }
  if (results.size() == 2 && results[1].second.CpuPerMinute > 0 && results[1].second.RssMb > 0)
    std::printf("%s / %s: CPU %.2f, RSS %.2f\n", results[0].first.c_str(), results[1].first.c_str(),
                results[0].second.CpuPerMinute / results[1].second.CpuPerMinute,
                results[0].second.RssMb / results[1].second.RssMb);
  CloseDisplay(display, xvfb);
  return 0;
}
