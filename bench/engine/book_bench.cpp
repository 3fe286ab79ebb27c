// BookMove on a book of a million entries read straight from the file, with
// the file in the page cache after the first questions. Target: under 20 us.

#include "engine/book.h"
#include "engine/polyglotkey.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// 2^20 = 1,048,576 entries, just above the one million that Run checks for.
constexpr size_t BookEntries = 1 << 20;
// Each list holds this many FENs: hit positions and miss positions. Hits own at most 30,000
// entries together, and random keys fill the rest of the book.
constexpr int Positions = 1000;

// One book record, written to the file as 16 bytes of which only the first 12 are filled.
struct TEntry {
  uint64_t Key;
  uint16_t Move;
  uint16_t Weight;
};

// Each square holds a piece with a chance of one in four, chosen from all twelve letters, so
// positions may have any number of kings. Runs of empty squares fold into one digit, from 1 to 8.
std::string RandomFen(std::mt19937_64 &random) {
  static const char pieces[] = "pPnNbBrRqQkK";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      if (random() % 4 != 0) {
        ++empty;
        continue;
      }
      if (empty)
        fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += pieces[random() % 12];
    }
    if (empty)
      fen += static_cast<char>('0' + empty);
    if (rank)
      fen += '/';
  }
  return fen + (random() % 2 ? " w" : " b") + " - - 0 1";
}

class TBookFixture {
public:
  TBookFixture() {
    // The fixed seed gives the same book and the same FEN lists on every run.
    std::mt19937_64 random(2024);
    std::vector<TEntry> entries;
    entries.reserve(BookEntries);
    for (int i = 0; i < Positions; ++i) {
      Fens.push_back(RandomFen(random));
      const uint64_t key = *PolyglotKey(Fens.back());
      // Each hit position gets 1 to 30 entries, each with a 12-bit move and a weight from 1 to
      // 100.
      const int moves = 1 + static_cast<int>(random() % 30);
      for (int m = 0; m < moves; ++m)
        entries.push_back({key, static_cast<uint16_t>(random() & 0x0fff),
                           static_cast<uint16_t>(1 + random() % 100)});
    }
    while (entries.size() < BookEntries)
      entries.push_back({random(), static_cast<uint16_t>(random() & 0x0fff), 1});
    // The file is written in key order, so all the entries for one position lie next to each
    // other.
    std::sort(entries.begin(), entries.end(),
              [](const TEntry &a, const TEntry &b) { return a.Key < b.Key; });
    // Miss FENs come from the same generator after the book is filled. Run marks the miss
    // benchmark as failed if any miss finds a move.
    for (int i = 0; i < Positions; ++i)
      Misses.push_back(RandomFen(random));

    Path = (std::filesystem::temp_directory_path() /
            ("ostrel_bench_book_" + std::to_string(getpid()) + ".bin"))
               .string();
    // The buffer starts zeroed. Each entry writes its key big-endian in bytes 0–7, its move in
    // bytes 8–9 and its weight in bytes 10–11, and bytes 12–15 stay zero. For example, the key
    // 0x0102030405060708 becomes the bytes 01 02 … 08.
    std::vector<unsigned char> bytes(entries.size() * 16);
    for (size_t i = 0; i < entries.size(); ++i) {
      unsigned char *out = &bytes[i * 16];
      for (int b = 0; b < 8; ++b)
        out[b] = static_cast<unsigned char>(entries[i].Key >> (56 - 8 * b));
      out[8] = entries[i].Move >> 8;
      out[9] = entries[i].Move & 0xff;
      out[10] = entries[i].Weight >> 8;
      out[11] = entries[i].Weight & 0xff;
    }
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A book that cannot be opened stops the fixture with an exception rather than leaving it to
    // benchmark an empty book.
    if (!Book.Open(Path))
      throw std::runtime_error("cannot open the benchmark's book " + Path);
  }
  // The book is closed before its file is removed.
  ~TBookFixture() {
    Book.Close();
    std::filesystem::remove(Path);
  }

  std::string Path;
  std::vector<std::string> Fens;
  std::vector<std::string> Misses;
  TBook Book;
};

// Built on first use as a function-level static, so all three benchmarks share one book. The file
// is written once and removed when the program exits.
TBookFixture &Fixture() {
  static TBookFixture fixture;
  return fixture;
}

void Run(benchmark::State &state, const std::vector<std::string> &fens, bool expectMove) {
  TBookFixture &fixture = Fixture();
  if (!fixture.Book.IsOpen() || fixture.Book.EntryCount() < 1'000'000) {
    state.SkipWithError("book not written");
    return;
  }
  for (const std::string &fen : fens) // warm the file cache
    benchmark::DoNotOptimize(fixture.Book.BookMove(fen));
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    const std::string move = fixture.Book.BookMove(fens[i]);
    found += !move.empty();
    benchmark::DoNotOptimize(move);
    // The FENs are used in turn and wrap around, so 1,000 positions repeat across any number of
    // iterations.
    i = (i + 1) % fens.size();
  }
  // A hit run must find at least one move and a miss run must find none; anything else marks the
  // run as failed.
  if ((found > 0) != expectMove)
    state.SkipWithError("unexpected answers");
  state.counters["entries"] = static_cast<double>(fixture.Book.EntryCount());
}

void BM_BookMoveHit(benchmark::State &state) {
  Run(state, Fixture().Fens, true);
}
void BM_BookMoveMiss(benchmark::State &state) {
  Run(state, Fixture().Misses, false);
}
// The key computation alone, to set beside the two lookup timings.
void BM_KeyOnly(benchmark::State &state) {
  const std::vector<std::string> &fens = Fixture().Fens;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PolyglotKey(fens[i]));
    i = (i + 1) % fens.size();
  }
}

BENCHMARK(BM_BookMoveHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookMoveMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
