/*
 * Builds the bytes a timeseal client puts on the wire: a stamp from the program's clock, the
 * arranged layout of a line and its stamp, and that layout scrambled with the shared key.
 * TimesealEncode runs TimesealArrange first, so the swaps always come before the key step, and the
 * ping answer goes through the same encoding.
 */
#include "net/timeseal.h"

#include "base/clock.h"

#include <utility>

int64_t TimesealStamp() {
  const int64_t stamp = TickMs() % TimesealStampModulus;
  // The % keeps the sign of the tick, so a negative tick would leave a negative remainder; adding
  // the modulus brings it into 0 to 9999999, e.g. -3 becomes 9999997.
  return stamp < 0 ? stamp + TimesealStampModulus : stamp;
}

std::string TimesealArrange(std::string_view line, int64_t stamp) {
  std::string framed(line);
  framed += char(24);
  framed += std::to_string(stamp);
  framed += char(25);
  // For the line "ab" and stamp 123 the frame holds 2 + 1 + 3 + 1 = 7 bytes, so five '1' bytes pad
  // it to 12.
  while (framed.size() % 12 != 0)
    framed += '1';
  for (size_t block = 0; block < framed.size(); block += 12) {
    std::swap(framed[block], framed[block + 11]);
    std::swap(framed[block + 2], framed[block + 9]);
    std::swap(framed[block + 4], framed[block + 7]);
  }
  return framed;
}

std::string TimesealEncode(std::string_view line, int64_t stamp) {
  std::string framed = TimesealArrange(line, stamp);
  for (size_t i = 0; i < framed.size(); ++i) {
    const auto plain = static_cast<unsigned char>(framed[i]);
    const auto key = static_cast<unsigned char>(TimesealKey[i % TimesealKey.size()]);
    // The top bit is set before the key is applied, and 32 is taken off modulo 256 through the
    // unsigned cast; the key repeats with its own length.
    framed[i] = static_cast<char>(static_cast<unsigned char>(((plain | 128) ^ key) - 32));
  }
  framed += char(128);
  framed += char(10);
  return framed;
}

std::string TimesealHello(TTimeseal version) {
  return version == TTimeseal::V2 ? "TIMESEAL2|ostrel|Ostrel ICS|" : "TIMESTAMP|ostrel|Ostrel ICS|";
}

std::string TimesealPingAnswer(int64_t stamp) {
  return TimesealEncode("\x02"
                        "9",
                        stamp);
}
