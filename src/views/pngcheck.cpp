/*
 * Checks PNG structure by walking the chunks after the signature and verifying each chunk's length
 * and CRC, with a lookup-table CRC-32 built at compile time.
 */
#include "views/pngcheck.h"

#include <array>
#include <cstring>

namespace {

// Each entry is the result of eight shift-and-xor steps on its byte value, so Crc32 needs one
// lookup per byte.
constexpr std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint32_t BigEndian32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

uint32_t Crc32(const uint8_t *data, size_t size) {
  static constexpr std::array<uint32_t, 256> table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i)
    c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool IsWholePng(const uint8_t *data, size_t size) {
  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
    return false;
  size_t at = sizeof signature;
  bool first = true;
  bool sawData = false;
  // Each chunk takes 12 bytes beyond its data (length, type, CRC). If fewer remain, the data is
  // truncated and the loop ends with false.
  while (size - at >= 12) {
    const uint32_t length = BigEndian32(data + at);
    const uint8_t *type = data + at + 4;
    // Comparing against the remaining size rather than adding to at keeps a huge length from
    // overflowing.
    if (length > size - at - 12)
      return false;
    if (Crc32(type, 4 + size_t(length)) != BigEndian32(type + 4 + length))
      return false;
    if (first && std::memcmp(type, "IHDR", 4) != 0)
      return false;
    first = false;
    sawData = sawData || std::memcmp(type, "IDAT", 4) == 0;
    // Bytes after IEND are not examined.
    if (std::memcmp(type, "IEND", 4) == 0)
      return sawData;
    at += 12 + size_t(length);
  }
  return false;
}
