// Costs of the game store: one game of 60 moves written as a game is played
// (a transaction when it starts, one per move, one at its end), and the
// statistics over a store of 10,000 such games, with the store's size.
//
// The short run of the test script (--benchmark_min_time=...) fills 1,000
// games only, to stay within a few seconds.

#include "store/gamestore.h"
#include "store/statistics.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Plies written per game, numbered 0 to 59.
constexpr int MovesPerGame = 60;

// Opens a store in a fresh temporary folder and closes it before the destructor deletes that
// folder.
struct TBenchStore {
  std::string Root;
  std::string Path;
  TGameStore Store;
  TBenchStore() {
    std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    Root = mkdtemp(pattern.data()) ? pattern : ".";
    Path = Root + "/games.sqlite";
    Store.Open(Path, 0);
  }
  ~TBenchStore() {
    Store.Close();
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
};

// Odd n puts the account on White, even n on Black. Opponent names repeat every 97 games, and
// games start 600 s apart. Rated and type both follow n % 3: for n = 3, the account is White
// against Opponent3 in an unrated blitz game.
TGameFacts Facts(int n) {
  static const char *const types[] = {"blitz", "lightning", "standard"};
  TGameFacts facts;
  facts.Server = "FICS";
  facts.White = n % 2 ? "OstrelBot" : "Opponent" + std::to_string(n % 97);
  facts.Black = n % 2 ? "Opponent" + std::to_string(n % 97) : "OstrelBot";
  facts.UserIsWhite = n % 2 == 1;
  facts.Rated = n % 3 != 0;
  facts.Type = types[n % 3];
  facts.TimeControl = "300+0";
  facts.Variant = "chess";
  facts.EnginePlays = true;
  facts.EngineName = "Stockfish 15.1";
  facts.StartTime = 1'800'000'000 + n * 600;
  return facts;
}

// A ply is the account's own when its parity matches the account's colour, since White has the
// even plies. Only those plies carry engine data. The clock falls by 2000 ms per ply, so ply 59
// shows 182000.
TMoveFacts Move(int ply, bool accountWhite) {
  TMoveFacts move;
  move.Ply = ply;
  move.San = ply % 2 ? "Nf6" : "Nf3";
  move.ClockMs = 300000 - ply * 2000;
  move.SpentMs = 2000 + ply;
  move.Mine = (ply % 2 == 0) == accountWhite;
  if (move.Mine) {
    move.ByEngine = true;
    move.Depth = 12 + ply % 7;
    move.Score = "+0.25";
    move.Nodes = 250000;
    move.ThinkMs = 1700 + ply;
    move.HandlingMs = 1;
    move.LagMs = 250 + ply % 40;
  }
  return move;
}

const char *const Results[] = {"1-0", "0-1", "1/2-1/2"};

// Each iteration writes one whole game. Only the EndGame result is checked; the AddMoves results
// are ignored. Because n starts at 1, the first result is "0-1".
void WriteGameOfSixtyMoves(benchmark::State &state) {
  TBenchStore bench;
  int n = 0;
  for (auto _ : state) {
    const TGameFacts facts = Facts(++n);
    const int64_t id = bench.Store.BeginGame(facts);
    for (int ply = 0; ply < MovesPerGame; ++ply)
      bench.Store.AddMoves(id, {Move(ply, facts.UserIsWhite)});
    if (!bench.Store.EndGame(id, {Results[n % 3], "resigns", facts.StartTime + 300, "pgn"})) {
      state.SkipWithError(bench.Store.Problem().c_str());
      break;
    }
  }
}
BENCHMARK(WriteGameOfSixtyMoves)->Unit(benchmark::kMillisecond);

// Only PoolStatistics is timed. The store is filled first with state.range(0) games.
void StatisticsOverStoredGames(benchmark::State &state) {
  TBenchStore bench;
  const int games = int(state.range(0));
  // Filling is not what is measured: one transaction holds it all.
  bench.Store.Db().Exec("PRAGMA cache_size=-131072");
  bench.Store.Db().Exec("BEGIN");
  std::vector<TMoveFacts> moves;
  for (int n = 1; n <= games; ++n) {
    const TGameFacts facts = Facts(n);
    moves.clear();
    for (int ply = 0; ply < MovesPerGame; ++ply)
      moves.push_back(Move(ply, facts.UserIsWhite));
    const int64_t id = bench.Store.BeginGame(facts);
    if (!bench.Store.AddMoves(id, moves) ||
        !bench.Store.EndGame(id, {Results[n % 3], n % 10 ? "resigns" : "forfeits on time",
                                  facts.StartTime + 300, "pgn"})) {
      state.SkipWithError(bench.Store.Problem().c_str());
      return;
    }
  }
  bench.Store.Db().Exec("COMMIT");
  // The WAL is folded into the main file and truncated, so file_size below counts all stored
  // games.
  bench.Store.Db().Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  for (auto _ : state)
    benchmark::DoNotOptimize(PoolStatistics(bench.Store, 0));
  std::error_code ignored;
  // Sizes are read after the timed loop. For 10,000 games, bytes_per_game is the file size divided
  // by 10,000.
  state.counters["store_MB"] = double(fs::file_size(bench.Path, ignored)) / 1e6;
  state.counters["bytes_per_game"] = double(fs::file_size(bench.Path, ignored)) / games;
}
} // namespace

// The flag scan runs before Initialize, and registration happens at run time because the game
// count depends on whether a minimum time was passed.
int main(int argc, char **argv) {
  bool shortRun = false;
  for (int i = 1; i < argc; ++i)
    shortRun = shortRun || std::string(argv[i]).rfind("--benchmark_min_time", 0) == 0;
  benchmark::RegisterBenchmark("StatisticsOverStoredGames", StatisticsOverStoredGames)
      ->Arg(shortRun ? 1000 : 10000)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
