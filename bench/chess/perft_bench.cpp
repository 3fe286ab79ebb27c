// Leaf nodes per second of a legal-move perft (items_per_second), with the
// plain copy-make legality filter alongside for comparison.
#include "chess/fen.h"
#include "chess/movegen.h"
#include "chess/position.h"

#include <benchmark/benchmark.h>

namespace {

// A crowded middle game in which both sides may still castle on either wing. It is run at depth 4,
// beside the start position at depth 5.
const char *const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// Copies the position for each move instead of undoing it. At depth 1 it returns the size of the
// move list without making those moves, so a depth-5 count makes moves only down to depth 2.
// Callers pass a depth of at least 1.
uint64_t PerftByCopy(const TPosition &pos, int depth) {
  TMoveList list;
  GenerateMovesByCopy(pos, list);
  if (depth == 1)
    return uint64_t(list.Count);
  uint64_t nodes = 0;
  for (const TMove &m : list) {
    // The copy leaves pos untouched, so every move in the list starts from the same position and
    // no undo step is needed.
    TPosition after = pos;
    MakeMove(after, m);
    nodes += PerftByCopy(after, depth - 1);
  }
  return nodes;
}

// Count is a template argument, so both perft functions share this harness and the call is fixed
// at compile time.
template <uint64_t (*Count)(const TPosition &, int)>
void RunPerft(benchmark::State &state, const char *fen, int depth,
              TVariant variant = TVariant::Standard) {
  TPosition pos;
  // A FEN the parser rejects marks the run as failed, and nothing is timed.
  if (!ParseFen(fen, pos, variant)) {
    state.SkipWithError("bad FEN");
    return;
  }
  uint64_t nodes = 0;
  for (auto _ : state) {
    // Every iteration counts the same tree, so the last count stands for all of them. For example,
    // 3 iterations of a 1,000-leaf tree report 3,000 items.
    nodes = Count(pos, depth);
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = double(nodes);
  state.SetItemsProcessed(int64_t(state.iterations() * nodes));
}

void BM_PerftStart5(benchmark::State &state) {
  RunPerft<Perft>(state, StandardFen.c_str(), 5);
}
void BM_PerftKiwipete4(benchmark::State &state) {
  RunPerft<Perft>(state, Kiwipete, 4);
}
void BM_PerftByCopyStart5(benchmark::State &state) {
  RunPerft<PerftByCopy>(state, StandardFen.c_str(), 5);
}
void BM_PerftByCopyKiwipete4(benchmark::State &state) {
  RunPerft<PerftByCopy>(state, Kiwipete, 4);
}

// The variants from their start positions and from a middle game, to set
// beside Fairy-Stockfish's "go perft" on the same positions.
const char *const CrazyhouseMiddle =
    "r2q1rk1/ppp2ppp/2n1pn2/3p4/1b1P4/2NBPN2/PPP2PPP/R1BQK2R[Bb] w KQ - 0 1";
void BM_PerftCrazyhouseStart5(benchmark::State &state) {
  RunPerft<Perft>(state, StandardFen.c_str(), 5, TVariant::Crazyhouse);
}
void BM_PerftCrazyhouseMiddle4(benchmark::State &state) {
  RunPerft<Perft>(state, CrazyhouseMiddle, 4, TVariant::Crazyhouse);
}
// This FEN is written out with no castling rights ('-'), unlike StandardFen, which the other
// variants start from.
void BM_PerftSuicideStart5(benchmark::State &state) {
  RunPerft<Perft>(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 5,
                  TVariant::Suicide);
}
void BM_PerftLosersStart5(benchmark::State &state) {
  RunPerft<Perft>(state, StandardFen.c_str(), 5, TVariant::Losers);
}
void BM_PerftLosersKiwipete4(benchmark::State &state) {
  RunPerft<Perft>(state, Kiwipete, 4, TVariant::Losers);
}

} // namespace

// The benchmarks run in the order they are registered: the variants first, then standard perft,
// then the copy-make versions.
BENCHMARK(BM_PerftCrazyhouseStart5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftCrazyhouseMiddle4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftSuicideStart5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftLosersStart5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftLosersKiwipete4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftStart5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftByCopyStart5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftByCopyKiwipete4)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
