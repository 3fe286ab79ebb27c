// Costs of the services: synthesising the longest sound (once per process),
// reading the settings at start, and one save (dominated by flushing to disk).

#include "services/secret.h"
#include "services/settings.h"
#include "services/sound.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each benchmark gets its own fresh folder under the temporary directory, or the current directory
// if mkdtemp fails; the destructor removes the folder and everything written into it.
struct TBenchFolder {
  std::string Root;
  TBenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    Root = mkdtemp(pattern.data()) ? pattern : ".";
    // SetSecretPlace is given a key path inside this folder, so the key file goes away with the
    // folder.
    SetSecretPlace({Root + "/password.key", "/etc/machine-id"});
  }
  ~TBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
};

// Every iteration synthesises the game-over wave again, so the figure is the full one-time
// synthesis cost, not a cached lookup.
void MakeWaveGameOver(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(MakeWave(sndGameOver));
}
BENCHMARK(MakeWaveGameOver)->Unit(benchmark::kMicrosecond);

// The file is written once, before timing, with both the main settings and the window settings for
// {"who", "finger"}; each timed iteration then reads both parts, and a failed read stops the run
// with an error.
void LoadAllSettings(benchmark::State &state) {
  TBenchFolder folder;
  const std::string path = folder.Root + "/ostrel_ics.ini";
  TSettings settings;
  settings.Server.Address.Password = "password";
  if (!SaveSettings(path, settings) ||
      !SaveWindowSettings(path, {"who", "finger"}, TWindowSettings{})) {
    state.SkipWithError("cannot write the settings file");
    return;
  }
  for (auto _ : state) {
    TSettings loaded;
    TWindowSettings window;
    if (!LoadSettings(path, loaded) || !LoadWindowSettings(path, window)) {
      state.SkipWithError("cannot read the settings file");
      break;
    }
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(LoadAllSettings)->Unit(benchmark::kMicrosecond);

// Each iteration saves to the same path again, so every call after the first overwrites an
// existing file.
void SaveAllSettings(benchmark::State &state) {
  TBenchFolder folder;
  const std::string path = folder.Root + "/ostrel_ics.ini";
  TSettings settings;
  settings.Server.Address.Password = "password";
  for (auto _ : state)
    benchmark::DoNotOptimize(SaveSettings(path, settings));
}
BENCHMARK(SaveAllSettings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
