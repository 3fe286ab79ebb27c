#pragma once
// The position key of the Polyglot book format, computed from FEN text alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

extern const uint64_t PolyglotRandom[781];

// What the key was computed from: the board image (index 8 x rank + file,
// "." for an empty square, otherwise the FEN letter) is kept because the
// book's castling moves are recognised by the king standing on its square.
struct TPolyglotPosition {
  uint64_t Key = 0;
  std::array<char, 64> Board{};
};

// No value for a FEN with fewer than four fields, an unknown placement
// character or a piece off the board.
std::optional<TPolyglotPosition> PolyglotPosition(std::string_view fen);
std::optional<uint64_t> PolyglotKey(std::string_view fen);
