#pragma once
// Timeseal framing: every line the client sends carries the client's own time
// stamp, scrambled with the key the servers of the FICS family share, so that
// the server can take network lag off the player's clock.

#include "base/serveraddress.h"

#include <cstdint>
#include <string>
#include <string_view>

// The servers undo the scrambling with this exact text; its characters are
// used by position, 0 to 49.
inline constexpr std::string_view TimesealKey =
    "Timestamp (FICS) v1.0 - programmed by Henrik Gram.";

// A stamp wraps at this value: at most seven decimal digits go on the wire.
inline constexpr int64_t TimesealStampModulus = 10'000'000;

// The server's ping, anywhere in the received stream: "[G]" and a NUL byte.
inline constexpr std::string_view TimesealPing{"[G]\0", 4};

// The tick of the program's clock modulo TimesealStampModulus, taken anew for
// every line at the moment it is sent.
int64_t TimesealStamp();

// The line, byte 24, the stamp's digits, byte 25, padded with "1" to whole
// blocks of 12 and with three byte pairs swapped in each block: the plain
// layout before the key is applied.
std::string TimesealArrange(std::string_view line, int64_t stamp);

// The framed bytes ready for the socket: the arranged line scrambled with the
// key, then the bytes 128 and 10.
std::string TimesealEncode(std::string_view line, int64_t stamp);

// The first line a timeseal client sends: version 1 or 2.
std::string TimesealHello(TTimeseal version);

// The answer to one ping: STX and "9", framed like a line.
std::string TimesealPingAnswer(int64_t stamp);
