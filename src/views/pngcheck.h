#pragma once
// A quick check that data is a whole PNG file, without decoding its pixels.

#include <cstddef>
#include <cstdint>

// True when data starts with the PNG signature and an IHDR chunk, holds at
// least one IDAT chunk and ends its chunks with IEND, each chunk whole and
// its CRC right. Catches a truncated or damaged file at start for the cost
// of a checksum, where decoding the pixels would take a millisecond per
// picture.
bool IsWholePng(const uint8_t *data, size_t size);
// The CRC-32 of ISO 3309 that PNG chunks carry over their type and data.
uint32_t Crc32(const uint8_t *data, size_t size);
