/*
 * Tests the reading of Polyglot opening books by TBook and the position keys made by PolyglotKey.
 * The Book fixture writes books as 16-byte records in temporary files whose names carry the
 * process id, and TearDown deletes every file that TempPath handed out. Distribution replaces the
 * book's random source so that every possible draw is taken once, which turns move shares into
 * exact counts instead of samples; it calls SetRandom before each BookMove and restores the
 * default source at the end. PolyglotMadeBook builds a real book with the polyglot program and
 * checks the keys and move shares against it.
 */
#include "engine/book.h"
#include "engine/polyglotkey.h"
#include "partners.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

// The standard starting position, used as the key for most hand-made books below.
const char *StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The made-book fixture runs this program and requires it to be present.
const char *Polyglot = "/usr/games/polyglot";

// One book record as the tests write it; WriteBook fills the last four of the 16 bytes with zeros.
struct TRawEntry {
  uint64_t Key;
  uint16_t Move;
  uint16_t Weight;
};

// Maps a square name to 0..63 with a1 = 0 and h1 = 7, rank by rank; "e4" gives 4 + 8 * 3 = 28. It
// does not check its input.
int Square(const char *name) {
  return (name[0] - 'a') + 8 * (name[1] - '1');
}

// Packs the to-square into bits 0-5, the from-square into bits 6-11 and the promotion into bits 12
// and up. For e2e4 that is 28 | 12 << 6 = 796. Promotions 1 to 4 stand for knight, bishop, rook
// and queen, as WritesMovesInCoordinateForm shows.
uint16_t BookMoveCode(const char *from, const char *to, int promotion = 0) {
  return static_cast<uint16_t>(Square(to) | Square(from) << 6 | promotion << 12);
}

// A FEN without a key fails the current test but does not stop it, and the helper then returns 0.
uint64_t KeyOf(const char *fen) {
  const std::optional<uint64_t> key = PolyglotKey(fen);
  EXPECT_TRUE(key) << fen;
  return key.value_or(0);
}

class Book : public ::testing::Test {
protected:
  // Deletes every file that TempPath produced, so tests never share books through files left
  // behind.
  void TearDown() override {
    for (const fs::path &path : Created)
      fs::remove(path);
  }
  // The process id in the name keeps two concurrent runs of the test binary off each other's
  // files. Asking twice for the same name returns the same path, which lets a test overwrite an
  // open book.
  fs::path TempPath(const std::string &name) {
    const fs::path path =
        fs::temp_directory_path() / ("ostrel_book_" + std::to_string(getpid()) + "_" + name);
    Created.push_back(path);
    return path;
  }
  // Entries are written in the order given: tests decide whether they are sorted.
  std::string WriteBook(const std::string &name, const std::vector<TRawEntry> &entries) {
    // Each record is written as a big-endian key in bytes 0-7, the move in bytes 8-9 and the
    // weight in bytes 10-11. The ofstream truncates any earlier file of that name.
    const fs::path path = TempPath(name);
    std::ofstream file(path, std::ios::binary);
    for (const TRawEntry &entry : entries) {
      unsigned char bytes[16] = {};
      for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(entry.Key >> (56 - 8 * i));
      bytes[8] = entry.Move >> 8;
      bytes[9] = entry.Move & 0xff;
      bytes[10] = entry.Weight >> 8;
      bytes[11] = entry.Weight & 0xff;
      file.write(reinterpret_cast<const char *>(bytes), 16);
    }
    return path.string();
  }
  std::string WriteBytes(const std::string &name, size_t count) {
    // Writes count zero bytes. OpensOnlyPolyglotBooks uses this to test file sizes on their own: 0
    // and 17 bytes must be refused and 16 accepted.
    const fs::path path = TempPath(name);
    std::ofstream(path, std::ios::binary) << std::string(count, '\0');
    return path.string();
  }
  // How often each move comes out when the draw takes every value once.
  static std::map<std::string, int> Distribution(TBook &book, const std::string &fen) {
    // A first draw with a random source that only records the bound it is asked for and answers 0.
    // Every r below that bound is then drawn once, so each move's count equals the share of the
    // range it covers; weights 1 and 3 give a bound of 4 and counts 1 and 3. When the first draw
    // returns no move, the map stays empty.
    uint64_t bound = 0;
    book.SetRandom([&](uint64_t b) {
      bound = b;
      return 0;
    });
    std::map<std::string, int> counts;
    if (book.BookMove(fen).empty())
      return counts;
    for (uint64_t r = 0; r < bound; ++r) {
      book.SetRandom([r](uint64_t) { return r; });
      ++counts[book.BookMove(fen)];
    }
    book.SetRandom(nullptr);
    return counts;
  }

  std::vector<fs::path> Created;
};

// The expected keys are the published reference values for these positions and must match exactly.
TEST(PolyglotKey, MatchesThePublishedValues) {
  struct Case {
    const char *fen;
    uint64_t key;
  } cases[] = {
      {StartFen, 0x463b96181691fc9c},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PolyglotKey(c.fen), c.key) << c.fen;
}

TEST(PolyglotKey, CountsOnlyWhatTheFormatCounts) {
  struct Case {
    const char *fen;
    const char *other;
    bool same;
  } cases[] = {
      // En passant counts only with a pawn of the side to move beside the
      // pawn that made the double step, never across the board's edge.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", true},
      {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", "4k3/8/8/8/Pp6/8/8/4K3 b - - 0 1", false},
      {"4k3/8/8/8/P7/7p/8/4K3 b - a3 0 1", "4k3/8/8/8/P7/7p/8/4K3 b - - 0 1", true},
      {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", "4k3/8/8/6Pp/8/8/8/4K3 w - - 0 1", false},
      {"4k3/8/8/P6p/8/8/8/4K3 w - h6 0 1", "4k3/8/8/P6p/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/6pp/8/8/8/4K3 w - h6 0 1", "4k3/8/8/6pp/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/6Pp/8/8/8/4K3 w - h 0 1", "4k3/8/8/6Pp/8/8/8/4K3 w - - 0 1", true},
      // Chess960 castling letters add nothing; unknown characters neither.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqXYZ - 0 1", StartFen, true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", StartFen, false},
      // Move counters do not count; blanks between fields may repeat.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", StartFen, true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w  KQkq  -  7 9", StartFen, true},
  };
  // The assertion guards against a FEN with no key: two empty optionals compare equal and would
  // pass a "same" case without testing anything.
  for (const Case &c : cases) {
    ASSERT_TRUE(PolyglotKey(c.fen)) << c.fen;
    EXPECT_EQ(PolyglotKey(c.fen) == PolyglotKey(c.other), c.same) << c.fen;
  }
}

// Refused texts: an empty one, one with no board, a board followed by too few fields, an unknown
// piece letter, a ninth rank, and a rank that runs past eight squares.
TEST(PolyglotKey, NoKeyForTextThatIsNoPosition) {
  for (const char *fen : {"", "w KQkq -", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
                          "rnbqkxnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "8/8/8/8/8/8/8/8/P w - - 0 1", "99999999P w - - 0 1"})
    EXPECT_FALSE(PolyglotKey(fen)) << fen;
}

TEST_F(Book, OpensOnlyPolyglotBooks) {
  // Book order compares keys as unsigned numbers, so a key with the top bit set sorts after small
  // keys. Equal neighbouring keys are allowed, but a smaller key after a larger one is refused.
  // The order is checked only over the first 64 records: a 65-record book whose last key is out of
  // order opens, while a 64-record book whose 64th key is out of order does not. A file size of 0
  // or one that is not a multiple of 16, a missing path and a directory are refused, and
  // EntryCount is then 0.
  const uint64_t a = 0x1000, b = 0x2000;
  std::vector<TRawEntry> sortedThenDisorder;
  for (int i = 0; i < 64; ++i)
    sortedThenDisorder.push_back({b + static_cast<uint64_t>(i), 1, 1});
  sortedThenDisorder.push_back({a, 1, 1});
  std::vector<TRawEntry> disorderAt64 = sortedThenDisorder;
  disorderAt64.pop_back();
  disorderAt64.back().Key = a;

  struct Case {
    std::string path;
    bool valid;
  } cases[] = {
      {WriteBytes("empty.bin", 0), false},
      {WriteBytes("seventeen.bin", 17), false},
      {WriteBytes("one.bin", 16), true},
      {WriteBook("equal.bin", {{a, 1, 1}, {a, 2, 1}}), true},
      {WriteBook("unsorted.bin", {{b, 1, 1}, {a, 1, 1}}), false},
      {WriteBook("highbit.bin", {{a, 1, 1}, {0x8000000000000000, 1, 1}}), true},
      {WriteBook("late.bin", sortedThenDisorder), true},
      {WriteBook("at64.bin", disorderAt64), false},
      {(fs::temp_directory_path() / "ostrel_no_such_book.bin").string(), false},
      {fs::temp_directory_path().string(), false},
  };
  for (const Case &c : cases) {
    TBook book;
    EXPECT_EQ(book.Open(c.path), c.valid) << c.path;
    EXPECT_EQ(book.IsOpen(), c.valid) << c.path;
    EXPECT_EQ(book.EntryCount(), c.valid ? static_cast<int64_t>(fs::file_size(c.path) / 16) : 0);
  }

  // A failed Open on an already open book closes the earlier book: IsOpen turns false and no move
  // comes out.
  TBook book;
  ASSERT_TRUE(book.Open(cases[2].path));
  EXPECT_FALSE(book.Open(cases[1].path));
  EXPECT_FALSE(book.IsOpen());
  EXPECT_EQ(book.BookMove(StartFen), "");
}

TEST_F(Book, ChoosesByWeight) {
  // The records at start - 1 and start + 1, each with weight 9, must not be counted for the start
  // position, and the d2d4 record with weight 0 must never be drawn. That leaves e2e4 and g1f3 at
  // exactly 1 : 3. The 4000 draws then check the default random source against the same ratio,
  // allowing 0.25 ± 0.05.
  const uint64_t start = KeyOf(StartFen);
  const std::string path = WriteBook("weights.bin", {{start - 1, BookMoveCode("a2", "a3"), 9},
                                                     {start, BookMoveCode("e2", "e4"), 1},
                                                     {start, BookMoveCode("d2", "d4"), 0},
                                                     {start, BookMoveCode("g1", "f3"), 3},
                                                     {start + 1, BookMoveCode("h2", "h3"), 9}});
  TBook book;
  ASSERT_TRUE(book.Open(path));
  const std::map<std::string, int> exact = {{"e2e4", 1}, {"g1f3", 3}};
  EXPECT_EQ(Distribution(book, StartFen), exact);

  int e4 = 0;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    const std::string move = book.BookMove(StartFen);
    ASSERT_TRUE(move == "e2e4" || move == "g1f3") << move;
    e4 += move == "e2e4";
  }
  EXPECT_NEAR(static_cast<double>(e4) / draws, 0.25, 0.05);
}

TEST_F(Book, GivesNoMoveWithoutPositiveWeight) {
  const uint64_t start = KeyOf(StartFen);
  const char *afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
  std::vector<TRawEntry> entries = {{start, BookMoveCode("e2", "e4"), 0},
                                    {start, BookMoveCode("d2", "d4"), 0},
                                    {KeyOf(afterE4), BookMoveCode("e7", "e5"), 0},
                                    {KeyOf(afterE4), BookMoveCode("c7", "c5"), 5}};
  // The records have to be sorted because keys of different positions come in no particular order,
  // and an unsorted book would fail to open.
  std::sort(entries.begin(), entries.end(),
            [](const TRawEntry &x, const TRawEntry &y) { return x.Key < y.Key; });
  TBook book;
  ASSERT_TRUE(book.Open(WriteBook("zero.bin", entries)));
  // Every record for this position has weight 0, so the result is no move rather than a move drawn
  // from an empty total. After 1.e4 the zero-weighted e7e5 is never chosen, so all 200 draws give
  // c7c5.
  EXPECT_EQ(book.BookMove(StartFen), "");
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(book.BookMove(afterE4), "c7c5");
  EXPECT_EQ(book.BookMove("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), "");
  EXPECT_EQ(book.BookMove("not a position"), "");
}

TEST_F(Book, WritesMovesInCoordinateForm) {
  // Each case writes a one-record book. A king-takes-own-rook code becomes castling (e1h1 to e1g1,
  // e1a1 to e1c1, and the same for Black) only where the position has the king and that rook on
  // those squares. Other king moves, rook moves, and e1h1 when a rook stands on e1 are written
  // unchanged. Promotion codes 1 to 4 add n, b, r or q, codes 5 and 7 give no move, and bit 15 is
  // ignored.
  const char *castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char *blackCastle = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const char *rookOnE1 = "4k3/8/8/8/8/8/8/R3R1K1 w - - 0 1";
  const char *promote = "8/P6k/8/8/8/8/8/4K3 w - - 0 1";
  struct Case {
    const char *fen;
    uint16_t move;
    std::string text;
  } cases[] = {
      {castle, BookMoveCode("e1", "h1"), "e1g1"},
      {castle, BookMoveCode("e1", "a1"), "e1c1"},
      {castle, BookMoveCode("e1", "f1"), "e1f1"},
      {castle, BookMoveCode("e1", "d2"), "e1d2"},
      {castle, BookMoveCode("h1", "h8"), "h1h8"},
      {blackCastle, BookMoveCode("e8", "h8"), "e8g8"},
      {blackCastle, BookMoveCode("e8", "a8"), "e8c8"},
      {rookOnE1, BookMoveCode("e1", "h1"), "e1h1"},
      {promote, BookMoveCode("a7", "a8", 1), "a7a8n"},
      {promote, BookMoveCode("a7", "a8", 2), "a7a8b"},
      {promote, BookMoveCode("a7", "a8", 3), "a7a8r"},
      {promote, BookMoveCode("a7", "a8", 4), "a7a8q"},
      {promote, BookMoveCode("a7", "a8", 5), ""},
      {promote, static_cast<uint16_t>(BookMoveCode("a7", "a8", 7)), ""},
      {promote, static_cast<uint16_t>(0x8000 | BookMoveCode("a7", "a8")), "a7a8"},
  };
  for (const Case &c : cases) {
    TBook book;
    ASSERT_TRUE(book.Open(WriteBook("move.bin", {{KeyOf(c.fen), c.move, 1}})));
    EXPECT_EQ(book.BookMove(c.fen), c.text) << c.fen << " " << c.move;
  }
}

// The search must land on the first entry of a run wherever it lies: runs
// across block borders, at both ends, amid evenly spread, crowded or
// lopsided keys.
TEST_F(Book, FindsEveryRunWhateverTheKeysAround) {
  // Each of the five positions gets a run of f + 1 moves with weights 1 to f + 1, placed among
  // filler records that all play h7h6. Because the expected map is compared exactly, a search that
  // starts a record late loses a weight, and one that starts early or reads past the run picks up
  // h7h6.
  const char *fens[] = {StartFen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                        "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
                        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"};
  const char *moves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"};
  enum TFill { fEven, fCrowded, fLopsided, fNeighbours };
  for (TFill fill : {fEven, fCrowded, fLopsided, fNeighbours}) {
    for (int size : {40, 1000, 20'000}) {
      SCOPED_TRACE(testing::Message() << "fill " << fill << ", " << size << " entries");
      // The seed depends on the size and the fill, so each combination always builds the same
      // book.
      std::mt19937_64 random(size * 10 + fill);
      std::vector<TRawEntry> entries;
      for (int i = 0; i < size; ++i) {
        // Keys of the positions plus or minus one, in unsigned arithmetic, so in the fNeighbours
        // fill the filler sits right next to each run.
        const uint64_t near = KeyOf(fens[i % std::size(fens)]) + (i % 2 ? 1 : -1);
        // fCrowded packs every key into a band of 1000 values. fLopsided puts nine in ten keys
        // below 100 and every tenth one near the top of the range.
        const uint64_t key = fill == fEven       ? random()
                             : fill == fCrowded  ? 0x7000000000000000 + random() % 1000
                             : fill == fLopsided ? (i % 10 ? random() % 100 : UINT64_MAX - i)
                                                 : near;
        entries.push_back({key, BookMoveCode("h7", "h6"), 1});
      }
      for (size_t f = 0; f < std::size(fens); ++f) {
        for (size_t m = 0; m <= f; ++m)
          entries.push_back(
              {KeyOf(fens[f]), BookMoveCode(moves[m], moves[m] + 2), static_cast<uint16_t>(m + 1)});
      }
      // A stable sort keeps each run's moves in the order they were added when the keys are equal.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const TRawEntry &x, const TRawEntry &y) { return x.Key < y.Key; });
      TBook book;
      ASSERT_TRUE(book.Open(WriteBook("runs.bin", entries)));
      for (size_t f = 0; f < std::size(fens); ++f) {
        std::map<std::string, int> expected;
        for (size_t m = 0; m <= f; ++m)
          expected[std::string(moves[m], 4)] = static_cast<int>(m + 1);
        EXPECT_EQ(Distribution(book, fens[f]), expected) << fens[f];
      }
    }
  }
}

// A book file that changes under an open book gives no move or some move,
// never a crash or a hang.
TEST_F(Book, SurvivesItsFileChangingWhileOpen) {
  // The random records are sorted together with the e2e4 record, so the book opens and has a
  // single start-position entry.
  std::mt19937_64 random(7);
  std::vector<TRawEntry> entries(5000);
  for (TRawEntry &entry : entries)
    entry = {random(), static_cast<uint16_t>(random()), static_cast<uint16_t>(random())};
  entries.push_back({KeyOf(StartFen), BookMoveCode("e2", "e4"), 1});
  std::sort(entries.begin(), entries.end(),
            [](const TRawEntry &x, const TRawEntry &y) { return x.Key < y.Key; });
  const std::string path = WriteBook("changing.bin", entries);
  TBook book;
  ASSERT_TRUE(book.Open(path));
  ASSERT_EQ(book.BookMove(StartFen), "e2e4");

  // Cut to 100 bytes, which is six whole records and four spare bytes. The test expects no move
  // from what remains.
  fs::resize_file(path, 100);
  EXPECT_EQ(book.BookMove(StartFen), "");

  std::vector<TRawEntry> garbage(5000);
  for (TRawEntry &entry : garbage)
    entry = {random(), static_cast<uint16_t>(random()), static_cast<uint16_t>(random())};
  garbage.push_back({KeyOf(StartFen), BookMoveCode("d2", "d4"), 1});
  // WriteBook returns the same path as the open book and fills it with unsorted records. The
  // result of those lookups is not checked; they only have to return.
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  WriteBook("changing.bin", garbage);
  for (int i = 0; i < 100; ++i)
    book.BookMove(StartFen);

  // Every entry of one key: the question reads a bounded part of it.
  std::vector<TRawEntry> same(100'000, {KeyOf(StartFen), BookMoveCode("g1", "f3"), 1});
  TBook flat;
  ASSERT_TRUE(flat.Open(WriteBook("flat.bin", same)));
  EXPECT_EQ(flat.BookMove(StartFen), "g1f3");
}

// A book made by polyglot itself: the keys of the published positions are in
// it, and the moves and shares we give are those polyglot's dump lists.
class PolyglotMadeBook : public Book {
protected:
  void SetUp() override {
    // The PGN path and the output path are wrapped in single quotes for the shell. The command's
    // output is discarded, and only a zero exit status lets the tests continue.
    OSTREL_REQUIRE_PROGRAM(Polyglot);
    Path = TempPath("made.bin").string();
    const std::string command = std::string(Polyglot) +
                                " make-book -pgn '" OSTREL_SOURCE_DIR
                                "/tests/engine/data/small.pgn' -bin '" +
                                Path + "' -min-game 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(TheBook.Open(Path));
  }
  std::string Path;
  TBook TheBook;
};

TEST_F(PolyglotMadeBook, HoldsThePublishedKeys) {
  // Rebuilds each key from the first eight bytes of every record, big-endian. The count has to
  // agree with EntryCount, and every published key has to be among them.
  std::ifstream file(Path, std::ios::binary);
  std::vector<uint64_t> keys;
  unsigned char bytes[16];
  while (file.read(reinterpret_cast<char *>(bytes), 16)) {
    uint64_t key = 0;
    for (int i = 0; i < 8; ++i)
      key = key << 8 | bytes[i];
    keys.push_back(key);
  }
  EXPECT_EQ(static_cast<int64_t>(keys.size()), TheBook.EntryCount());
  for (uint64_t key : {0x463b96181691fc9cULL, 0x823c9b50fd114196ULL, 0x0756b94461c50fb0ULL,
                       0x662fafb965db29d4ULL, 0x22a48b5a8e47ff78ULL, 0x652a607ca3f242c1ULL,
                       0x00fdd303c946bdd9ULL, 0x3c8123ea7b067637ULL, 0x5c3f9b829b279560ULL})
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << std::hex << key;
}

TEST_F(PolyglotMadeBook, GivesTheMovesPolyglotLists) {
  // Shares in percent as "polyglot dump-book" prints them for these lines.
  struct Case {
    const char *fen;
    std::map<std::string, int> percent;
  } cases[] = {
      {StartFen, {{"e2e4", 89}, {"a2a4", 11}}},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {{"d7d5", 50}, {"c7c5", 50}}},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
       {{"f1b5", 50}, {"f1c4", 50}}},
      {"r1bqkb1r/1ppp1ppp/p1n2n2/4p3/B3P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5", {{"e1g1", 100}}},
      {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", {{"e1g1", 100}}},
      {"r1bq1rk1/pp2ppbp/2np1np1/8/3P4/2N1B3/PPPQ1PPP/R3KBNR w KQ - 6 8", {{"e1c1", 100}}},
      {"rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N1P3/PP3PPP/R2QKBNR b KQkq - 0 5", {{"e8g8", 100}}},
      {"rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", {{"e5d6", 100}}},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", {{"b4c3", 100}}},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 1 4", {{"g8f6", 100}}},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", {{"e1e2", 100}}},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 2 4", {{"g1f3", 100}}},
      // White lost this game, so 1. d4 has no share above; Black's reply has.
      {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", {{"d7d5", 100}}},
  };
  for (const Case &c : cases) {
    // Shares are rounded to whole percent with lround, as the dump prints them, so counts of 8 and
    // 1 would give 89 and 11.
    const std::map<std::string, int> counts = Distribution(TheBook, c.fen);
    int total = 0;
    for (const auto &[move, count] : counts)
      total += count;
    std::map<std::string, int> percent;
    for (const auto &[move, count] : counts)
      percent[move] = static_cast<int>(std::lround(100.0 * count / total));
    EXPECT_EQ(percent, c.percent) << c.fen;
  }
}

} // namespace
