#include "engine/book.h"

#include "base/clock.h"
#include "engine/polyglotkey.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int64_t EntryBytes = 16;
constexpr int64_t CheckedEntries = 64;
// Entries are read in blocks of this many: one system call costs about the
// same for 16 bytes as for 512.
constexpr int64_t BlockEntries = 32;
// Keys are hashes, spread evenly, so guessing a key's place from its value
// finds it in two or three reads; should a book not be like that, halving
// takes over after these guesses.
constexpr int InterpolationSteps = 4;
// No position has more than 218 legal moves; a longer run of one key is a
// damaged book and must not turn a question into a scan of the file.
constexpr size_t MaxRunEntries = 1024;
constexpr int64_t MaxReadEntries = std::max(CheckedEntries, BlockEntries);

uint64_t ProgramRandom(uint64_t bound) {
  static std::mt19937_64 generator(static_cast<uint64_t>(TickMs()));
  return std::uniform_int_distribution<uint64_t>(0, bound - 1)(generator);
}

uint64_t BigEndian(const unsigned char *bytes, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i)
    value = (value << 8) | bytes[i];
  return value;
}

void AppendSquare(std::string &text, int square) {
  text += static_cast<char>('a' + square % 8);
  text += static_cast<char>('1' + square / 8);
}

} // namespace

TBook::TBook() : Random(ProgramRandom) {}

TBook::~TBook() {
  Close();
}

void TBook::SetRandom(TRandom random) {
  Random = random ? std::move(random) : ProgramRandom;
}

bool TBook::Open(const std::string &path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      info.st_size % EntryBytes != 0) {
    ::close(fd);
    return false;
  }
  Stream = fd;
  Count = info.st_size / EntryBytes;

  std::array<TEntry, CheckedEntries> first;
  const int64_t checked = std::min(Count, CheckedEntries);
  bool sorted = ReadEntries(0, checked, first.data());
  for (int64_t i = 1; sorted && i < checked; ++i)
    sorted = first[i - 1].Key <= first[i].Key;
  if (!sorted)
    Close();
  return sorted;
}

void TBook::Close() {
  if (Stream >= 0)
    ::close(Stream);
  Stream = -1;
  Count = 0;
}

bool TBook::ReadEntries(int64_t first, int64_t count, TEntry *out) const {
  std::array<unsigned char, MaxReadEntries * EntryBytes> bytes;
  if (count < 0 || count > MaxReadEntries || first < 0 || first + count > Count)
    return false;
  const size_t wanted = static_cast<size_t>(count * EntryBytes);
  size_t done = 0;
  while (done < wanted) {
    const ssize_t got =
        pread(Stream, bytes.data() + done, wanted - done, first * EntryBytes + done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false; // truncated while open, or a read error
    done += static_cast<size_t>(got);
  }
  for (int64_t i = 0; i < count; ++i) {
    const unsigned char *entry = bytes.data() + i * EntryBytes;
    out[i].Key = BigEndian(entry, 8);
    out[i].Move = static_cast<uint16_t>(BigEndian(entry + 8, 2));
    out[i].Weight = static_cast<uint16_t>(BigEndian(entry + 10, 2));
  }
  return true;
}

int64_t TBook::FirstNotBelow(uint64_t key) const {
  // Entries before low are below the key, entries from high on are not.
  int64_t low = 0;
  int64_t high = Count;
  uint64_t lowKey = 0;
  uint64_t highKey = UINT64_MAX;
  std::array<TEntry, BlockEntries> block;
  for (int step = 0; high - low > BlockEntries; ++step) {
    int64_t guess = low + (high - low) / 2;
    if (step < InterpolationSteps && highKey > lowKey) {
      const long double share = static_cast<long double>(key - std::min(key, lowKey)) /
                                static_cast<long double>(highKey - lowKey);
      guess = low + static_cast<int64_t>(share * static_cast<long double>(high - low));
    }
    const int64_t start = std::clamp(guess - BlockEntries / 2, low, high - BlockEntries);
    if (!ReadEntries(start, BlockEntries, block.data()))
      return -1;
    if (block.front().Key >= key) {
      high = start;
      highKey = block.front().Key;
    } else if (block.back().Key < key) {
      low = start + BlockEntries;
      lowKey = block.back().Key;
    } else {
      int64_t i = 1;
      while (block[i].Key < key)
        ++i;
      return start + i;
    }
  }
  return low;
}

std::string TBook::BookMove(std::string_view fen) {
  if (!IsOpen())
    return {};
  const std::optional<TPolyglotPosition> position = PolyglotPosition(fen);
  if (!position)
    return {};
  const uint64_t key = position->Key;

  const int64_t low = FirstNotBelow(key);
  if (low < 0)
    return {};

  std::vector<TEntry> run;
  std::array<TEntry, BlockEntries> block;
  bool runEnded = false;
  for (int64_t next = low; !runEnded && next < Count && run.size() < MaxRunEntries;) {
    const int64_t count = std::min(BlockEntries, Count - next);
    if (!ReadEntries(next, count, block.data()))
      return {};
    for (int64_t i = 0; i < count && run.size() < MaxRunEntries; ++i) {
      if (block[i].Key == key) {
        run.push_back(block[i]);
      } else if (block[i].Key > key || !run.empty()) {
        runEnded = true;
        break;
      }
    }
    next += count;
  }

  uint64_t sum = 0;
  for (const TEntry &entry : run)
    sum += entry.Weight;
  if (sum == 0)
    return {};
  uint64_t r = Random(sum);
  const TEntry *chosen = &run.back();
  for (const TEntry &entry : run) {
    if (r < entry.Weight) {
      chosen = &entry;
      break;
    }
    r -= entry.Weight;
  }

  const int to = chosen->Move & 63;
  const int from = (chosen->Move >> 6) & 63;
  const int promotion = (chosen->Move >> 12) & 7;
  if (promotion > 4)
    return {};
  int target = to;
  // The format stores castling as the king taking its own rook.
  const bool castlingKing =
      (from == 4 && position->Board[4] == 'K') || (from == 60 && position->Board[60] == 'k');
  if (castlingKing && to % 8 == 7)
    target = to - 1;
  else if (castlingKing && to % 8 == 0)
    target = to + 2;

  std::string text;
  AppendSquare(text, from);
  AppendSquare(text, target);
  if (promotion > 0)
    text += "nbrq"[promotion - 1];
  return text;
}
