// Start-up, memory and idle cost of the window beside Debian's xboard and
// eboard, each started the same way on the same virtual X display in one run:
// the time from starting the program to its first top-level window being
// mapped (and the CPU time it used until then), the resident memory a while later, and the CPU time
// it uses while idle and offline.
//
//   window_bench [--full] [--program [NAME=]PATH]...
//
// The short form (the default, and what the benchmark stage runs) starts each
// program once and idles 3 s; --full starts each five times, takes the memory
// after 5 s and the CPU over the following 30 s. The starts go round the
// programs in turn, so a load that comes and goes on the machine falls on all
// of them alike. --program may be given more than once to set two builds of
// ours side by side. Programs that are not installed are left out. Starts
// Xvfb when DISPLAY is unset.

#include "xprocess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace xbench;

namespace {

struct TCandidate {
  std::string Name;
  std::vector<std::string> Command; // {WORK} is replaced by a fresh folder
};

struct TResult {
  std::vector<double> StartMs;
  // CPU time the program used until its window was mapped: what the load of
  // other programs on the machine changes least.
  std::vector<double> StartCpuMs;
  double RssMb = 0;
  double IdleCpuS = 0;
};

// The candidate's command with {WORK} replaced by its own fresh folder.
std::vector<std::string> Command(const TCandidate &candidate, std::string &home) {
  const fs::path work = fs::temp_directory_path() / ("window_bench_" + candidate.Name);
  fs::create_directories(work);
  home = work.string();
  std::vector<std::string> command;
  for (std::string word : candidate.Command) {
    const size_t at = word.find("{WORK}");
    if (at != std::string::npos)
      word.replace(at, 6, home);
    command.push_back(word);
  }
  return command;
}

// Starts the candidate and waits for its window: the milliseconds it took,
// or none (the program is stopped then). The program keeps running.
std::optional<double> Start(Display *display, const TCandidate &candidate, pid_t &pid,
                            Clock::time_point &start) {
  std::string home;
  const std::vector<std::string> command = Command(candidate, home);
  XSync(display, True);
  start = Clock::now();
  pid = Spawn(command, home);
  const auto mapped = WaitForMap(display, start, pid);
  if (!mapped)
    Stop(pid);
  return mapped;
}

// One start first that is not counted: caches (fonts, settings) are warm for
// every program alike, as on a user's machine. Then the counted starts, round
// by round; the memory and the idle CPU come from one more start at the end.
std::vector<std::optional<TResult>> Measure(Display *display,
                                            const std::vector<TCandidate> &candidates, bool full) {
  const int warmUp = 1;
  const int rounds = warmUp + (full ? 5 : 1);
  const auto settle = std::chrono::seconds(full ? 5 : 2);
  const auto idle = std::chrono::seconds(full ? 30 : 3);
  std::vector<std::optional<TResult>> results(candidates.size(), TResult{});
  for (int round = 0; round < rounds; ++round)
    for (size_t c = 0; c < candidates.size(); ++c) {
      if (!results[c])
        continue;
      pid_t pid = 0;
      Clock::time_point start;
      const auto mapped = Start(display, candidates[c], pid, start);
      if (!mapped) {
        results[c].reset();
        continue;
      }
      if (round >= warmUp) {
        results[c]->StartMs.push_back(*mapped);
        results[c]->StartCpuMs.push_back(CpuSeconds(pid) * 1000);
      }
      Stop(pid);
    }
  for (size_t c = 0; c < candidates.size(); ++c) {
    if (!results[c])
      continue;
    pid_t pid = 0;
    Clock::time_point start;
    if (!Start(display, candidates[c], pid, start)) {
      results[c].reset();
      continue;
    }
    std::this_thread::sleep_until(start + settle);
    results[c]->RssMb = RssMb(pid);
    const double before = CpuSeconds(pid);
    std::this_thread::sleep_for(idle);
    results[c]->IdleCpuS = CpuSeconds(pid) - before;
    Stop(pid);
  }
  return results;
}

} // namespace

int main(int argc, char **argv) {
  bool full = false;
  const std::string built = fs::path(argv[0]).parent_path().parent_path() / "src/program/ostrel_ics";
  std::vector<TCandidate> ours;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Other words (the benchmark stage's --benchmark_min_time) are ignored.
    if (word == "--full") {
      full = true;
    } else if (word == "--program" && i + 1 < argc) {
      const std::string value = argv[++i];
      const size_t equals = value.find('=');
      const std::string name = equals == std::string::npos ? "ostrel_ics" : value.substr(0, equals);
      const std::string path = equals == std::string::npos ? value : value.substr(equals + 1);
      ours.push_back({name, {path, "--ini", "{WORK}/ostrel_ics.ini"}});
    }
  }
  if (ours.empty())
    ours.push_back({"ostrel_ics", {built, "--ini", "{WORK}/ostrel_ics.ini"}});
  pid_t xvfb = -1;
  Display *display = OpenDisplay(xvfb);
  if (!display) {
    std::printf("window_bench: cannot open the display %s; skipped\n", XDisplayName(nullptr));
    return 0;
  }

  std::vector<TCandidate> candidates = ours;
  candidates.push_back({"xboard", {"xboard", "-ncp"}});
  candidates.push_back({"eboard", {"eboard"}});
  std::printf("%s run on %s: start-up to the first window mapped (ms), resident memory after "
              "%d s (MB), CPU while idle for %d s (s)\n",
              full ? "Full" : "Short", std::getenv("DISPLAY"), full ? 5 : 2, full ? 30 : 3);
  std::vector<TCandidate> installed;
  for (TCandidate candidate : candidates) {
    candidate.Command[0] = Locate(candidate.Command[0]);
    if (candidate.Command[0].empty())
      std::printf("%-12s not installed\n", candidate.Name.c_str());
    else
      installed.push_back(candidate);
  }
  std::fflush(stdout);
  const auto results = Measure(display, installed, full);
  std::printf("%-12s %22s %14s %10s %10s\n", "program", "start-up ms (min-max)", "start CPU ms",
              "RSS MB", "idle CPU s");
  for (size_t c = 0; c < installed.size(); ++c) {
    const auto &result = results[c];
    if (!result) {
      std::printf("%-12s no window within 20 s\n", installed[c].Name.c_str());
      continue;
    }
    std::vector<double> times = result->StartMs;
    std::sort(times.begin(), times.end());
    char range[64];
    std::snprintf(range, sizeof range, "%.0f (%.0f-%.0f)", times[times.size() / 2], times.front(),
                  times.back());
    std::vector<double> cpu = result->StartCpuMs;
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-12s %22s %14.0f %10.1f %10.2f\n", installed[c].Name.c_str(), range,
                cpu[cpu.size() / 2], result->RssMb, result->IdleCpuS);
  }
  CloseDisplay(display, xvfb);
  return 0;
}
