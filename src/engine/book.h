#pragma once
// A Polyglot opening book, read straight from its file for every question so
// that books of any size cost nothing to open.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TBook {
public:
  // Draws a uniform number in 0..bound-1 (bound >= 1).
  using TRandom = std::function<uint64_t(uint64_t bound)>;

  TBook();
  ~TBook();
  TBook(const TBook &) = delete;
  TBook &operator=(const TBook &) = delete;

  // Closes any open book first. False for a missing or empty file, a size that
  // is not a multiple of 16 bytes, first entries out of order or a read error.
  [[nodiscard]] bool Open(const std::string &path);
  void Close();
  bool IsOpen() const { return Stream >= 0; }
  int64_t EntryCount() const { return Count; }

  // One book move for the position in coordinate form ("e2e4", "e1g1",
  // "a7a8q"), chosen at random by the entries' weights; empty when the book
  // has none. The caller checks the move's legality.
  std::string BookMove(std::string_view fen);

  // Replaces the program's generator (tests).
  void SetRandom(TRandom random);

private:
  struct TEntry {
    uint64_t Key = 0;
    uint16_t Move = 0;
    uint16_t Weight = 0;
  };
  bool ReadEntries(int64_t first, int64_t count, TEntry *out) const;
  // The first entry whose key is not below key in a sorted book; -1 on a
  // read error.
  int64_t FirstNotBelow(uint64_t key) const;

  int Stream = -1;
  int64_t Count = 0;
  TRandom Random;
};
