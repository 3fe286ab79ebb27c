// Start-up, memory and idle cost of the window beside Debian's xboard and
// eboard, each started the same way on the same virtual X display in one run:
// the time from starting the program to its first top-level window being
// mapped, the resident memory a while later, and the CPU time it uses while
// idle and offline.
//
//   window_bench [--full] [--program PATH]
//
// The short form (the default, and what the benchmark stage runs) starts each
// program once and idles 3 s; --full starts each five times, takes the memory
// after 5 s and the CPU over the following 30 s. Programs that are not
// installed are left out. Starts Xvfb when DISPLAY is unset.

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
  double RssMb = 0;
  double IdleCpuS = 0;
};

std::optional<TResult> Measure(Display *display, const TCandidate &candidate, bool full) {
  TResult result;
  // One start first that is not counted: caches (fonts, settings) are warm
  // for every program alike, as on a user's machine.
  const int warmUp = 1;
  const int starts = warmUp + (full ? 5 : 1);
  const auto settle = std::chrono::seconds(full ? 5 : 2);
  const auto idle = std::chrono::seconds(full ? 30 : 3);
  for (int run = 0; run < starts; ++run) {
    const fs::path work = fs::temp_directory_path() / ("window_bench_" + candidate.Name);
    fs::create_directories(work);
    std::vector<std::string> command;
    for (std::string word : candidate.Command) {
      const size_t at = word.find("{WORK}");
      if (at != std::string::npos)
        word.replace(at, 6, work.string());
      command.push_back(word);
    }
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t pid = Spawn(command, work.string());
    const auto mapped = WaitForMap(display, start, pid);
    if (!mapped) {
      Stop(pid);
      return std::nullopt;
    }
    if (run >= warmUp)
      result.StartMs.push_back(*mapped);
    if (run == starts - 1) {
      std::this_thread::sleep_until(start + settle);
      result.RssMb = RssMb(pid);
      const double before = CpuSeconds(pid);
      std::this_thread::sleep_for(idle);
      result.IdleCpuS = CpuSeconds(pid) - before;
    }
    Stop(pid);
  }
  return result;
}

} // namespace

int main(int argc, char **argv) {
  bool full = false;
  std::string ours = fs::path(argv[0]).parent_path().parent_path() / "src/app/ostrel_ics";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--full")
      full = true;
    else if (word == "--program" && i + 1 < argc)
      ours = argv[++i];
  }
  pid_t xvfb = -1;
  Display *display = OpenDisplay(xvfb);
  if (!display) {
    std::printf("window_bench: cannot open the display %s; skipped\n", XDisplayName(nullptr));
    return 0;
  }

  const std::vector<TCandidate> candidates = {
      {"ostrel_ics", {ours, "--ini", "{WORK}/ostrel_ics.ini"}},
      {"xboard", {"xboard", "-ncp"}},
      {"eboard", {"eboard"}},
  };
  std::printf("%s run on %s: start-up to the first window mapped (ms), resident memory after "
              "%d s (MB), CPU while idle for %d s (s)\n",
              full ? "Full" : "Short", std::getenv("DISPLAY"), full ? 5 : 2, full ? 30 : 3);
  std::printf("%-12s %22s %10s %10s\n", "program", "start-up ms (min-max)", "RSS MB", "idle CPU s");
  for (TCandidate candidate : candidates) {
    candidate.Command[0] = Locate(candidate.Command[0]);
    if (candidate.Command[0].empty()) {
      std::printf("%-12s not installed\n", candidate.Name.c_str());
      continue;
    }
    const auto result = Measure(display, candidate, full);
    if (!result) {
      std::printf("%-12s no window within 20 s\n", candidate.Name.c_str());
      continue;
    }
    std::vector<double> times = result->StartMs;
    std::sort(times.begin(), times.end());
    char range[64];
    std::snprintf(range, sizeof range, "%.0f (%.0f-%.0f)", times[times.size() / 2], times.front(),
                  times.back());
    std::printf("%-12s %22s %10.1f %10.2f\n", candidate.Name.c_str(), range, result->RssMb,
                result->IdleCpuS);
    std::fflush(stdout);
  }
  CloseDisplay(display, xvfb);
  return 0;
}
